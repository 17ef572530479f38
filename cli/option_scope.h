#pragma once

#include "cli/command_table.h"
#include "cli/options.h"

namespace kvx {

// An option means something to the commands of the table that take it. Given
// to any other command it is bad usage: a script that passes it believes it
// had an effect. Options that no command names (--json, --lang) are for
// every command.
void RefuseOptionsOutOfScope(const GivenOptions& given, const Command& command);

}  // namespace kvx
