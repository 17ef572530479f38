#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "cli/commands.h"
#include "cli/options.h"
#include "station/unit_flash.h"

namespace kvx {

class CliRun;
class Output;

// What a command is started with: the command line checked as far as every
// command's is, and the run it ends.
struct CommandCall {
  CliRun& run;
  Output& out;
  const QStringList& args;  // what follows the command's name
  const GivenOptions& options;
  const UnitOptions& unit;   // its port the first --port
  const QStringList& ports;  // every --port
  const VerifyOptions& verify;
};

// One of kvxctl's commands: what --help says of it, what it takes, and how
// it starts. The scopes of the options, the list in --help and the dispatch
// all come from the table of them.
struct Command {
  const char* name;
  // Its lines in --help's list of commands, its name first.
  const char* usage;
  qsizetype least_args;
  qsizetype most_args;
  // The options it takes, beside those every command takes (--json, --lang).
  // A command that takes --port talks to a unit.
  std::vector<Option> options;
  // flash and station: a unit on each --port at once.
  bool several_ports;
  // Checks its arguments (CliFailure when they are bad) and starts; what
  // talks to a unit ends the run later.
  void (*start)(const CommandCall& call);

  bool Takes(Option option) const;
};

// Every command, in the order --help lists them.
const std::vector<Command>& Commands();
// The command given, whatever its case; none when there is no such command.
const Command* CommandNamed(const QString& given);
// --help's list of the commands.
QString CommandsUsage();

}  // namespace kvx
