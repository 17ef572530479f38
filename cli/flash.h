#pragma once

#include <QString>
#include <QStringList>

#include "cli/commands.h"
#include "link/bytes.h"

namespace kvx {

class CliRun;
class Output;

// The firmware file, read and checked as the window checks it: the bytes,
// or CliFailure(kExitUsage) with the window's message.
Bytes ReadCheckedFirmware(const QString& path);

// Updates one unit per port at once, each through the session's updater as
// the window's Start does; one failing unit never stops the others. Prints
// each unit's progress, then a line per unit, and ends the run with the
// worst result.
void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path, Output& out);

}  // namespace kvx
