/*
 * Holds kvxctl's commands as one table, with the small functions that start them. A row joins a
 * command's name and usage text to the bounds on its argument count, the options it takes and its
 * start function. CommandNamed finds a row by the word given, Takes tells whether an option
 * belongs to it, and CommandsUsage joins the rows' texts in table order. A start function picks
 * the arguments and options out of the CommandCall and passes the work on, mostly with the run
 * through which its end is told; wrong words are thrown as BadUsage.
 */
#include "cli/command_table.h"

#include <QCoreApplication>
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/flash.h"
#include "cli/names.h"
#include "cli/station.h"
#include "session/unit_scanner.h"

namespace kvx {
namespace {

// The options of every command that talks to a unit, and of those at one
// address (all but scan).
std::vector<Option> ToAUnit(std::initializer_list<Option> more) {
  std::vector<Option> options{Option::kPort, Option::kVerbose, Option::kTrace};
  options.insert(options.end(), more);
  return options;
}

std::vector<Option> AtOneAddress(std::initializer_list<Option> more = {}) {
  // Built on ToAUnit, so an option added there reaches these commands and scan alike.
  // AtOneAddress({Option::kWait}) gives port, verbose, trace, address, timeout, wait.
  std::vector<Option> options = ToAUnit({Option::kAddress, Option::kTimeout});
  options.insert(options.end(), more);
  return options;
}

// An option's count, or 0 when it is not given.
int CountGiven(const GivenOptions& options, Option option, const QString& what) {
  // The text is parsed only when the option was given, so a missing option never reaches
  // CountArgument as bad input.
  return options.Given(option) ? CountArgument(options.Value(option), what) : 0;
}

void StartPorts(const CommandCall& call) {
  ListPorts(call.out);
  // ListPorts is not handed the run, so the run is ended here once it returns.
  call.run.Succeed();
}

void StartWrite(const CommandCall& call) {
  // BadUsage throws, so nothing is written for another word. args[0] and args[1] are read without
  // a check of the count: the 2, 2 in this command's row is what promises both.
  if (!SameWord(call.args[0], "display")) BadUsage(QCoreApplication::translate("kvxctl", "write what: display"));
  WriteDisplay(call.run, call.unit, call.args[1], call.options.Value(Option::kCodes), call.out);
}

// The station's options as the station reads and checks them, as kvx
// --station's are; the unit brings kvxctl's own (--verbose, --trace).
void StartStation(const CommandCall& call) {
  StationArguments arguments = StationArgumentsGiven(call.options.parser());
  // The file is a plain argument, not an option, so it is filled in separately, and before
  // StationSetupFrom reads the arguments.
  arguments.file = call.args[0];
  Station(call.run, StationSetupFrom(arguments, call.unit), call.out);
}

void StartScan(const CommandCall& call) {
  // Both ends go through the same range check; what is the option's name, passed along for
  // NumberArgument. No default is filled in here for an end left out.
  const auto address = [&](Option option, const char* what) {
    return NumberArgument(call.options.Value(option), UnitScanner::kFirstAddress, UnitScanner::kLastAddress, what);
  };
  Scan(call.run, call.unit, address(Option::kFrom, "--from"), address(Option::kTo, "--to"), call.out);
}

void StartMonitor(const CommandCall& call) {
  // The word may be left out, so args can be empty here. WatchedOf has to give a value for an
  // empty list, since the message below takes args.front(), which needs an element.
  const std::optional<Watched> watched = WatchedOf(call.args);
  if (!watched) {
    BadUsage(QCoreApplication::translate("kvxctl", "monitor what: display or inputs, not '%1'").arg(call.args.front()));
  }
  // Without --readings the count passed is 0, which stands for no count given.
  Monitor(call.run, call.unit, call.out, *watched, CountGiven(call.options, Option::kReadings, "--readings"));
}

// An upper bound far beyond any real command line: 1 << 30 is 1,073,741,824 and still fits a
// 32-bit int, in which the shift is done.
constexpr qsizetype kAny = 1 << 30;

// The order of the rows is the order of the usage text. The start functions index args unchecked,
// so a row's lower bound must cover every index its function uses. In the usage texts,
// descriptions start at column 31 of the first line but after 33 spaces on the lines that follow,
// because CommandsUsage puts two spaces before the first line only.
std::vector<Command> MakeCommands() {
  return {
      {"ports",
       "ports                          the serial ports, with their device names",
       0,
       0,
       {},
       false,
       StartPorts},
      {"read",
       "read display|inputs|leds|outputs|device|all\n"
       "                                 the display, the inputs and FAB, the eight\n"
       "                                 LEDs, the outputs, the firmware version and\n"
       "                                 the operating mode, or all of them",
       1, 1, AtOneAddress(), false,
       [](const CommandCall& call) { ReadCommand(call.run, call.unit, call.args[0], call.out); }},
      {"write", "write display NUMBER [--codes C1,C2,C3]", 2, 2, AtOneAddress({Option::kCodes}), false, StartWrite},
      {"leds", "leds S1,S2,...,S8              each off, green or red", 1, 1, AtOneAddress(), false,
       [](const CommandCall& call) { SetLeds(call.run, call.unit, call.args[0], call.out); }},
      {"outputs", "outputs [pk1] [pk2] [12v]      the outputs named are switched on, the rest off", 0, kAny,
       AtOneAddress(), false, [](const CommandCall& call) { SetOutputs(call.run, call.unit, call.args, call.out); }},
      {"mode", "mode modbus|vacuum|dispenser   also \"Mod Bus\", Odkurzacz, Dozownik", 1, 1, AtOneAddress(), false,
       [](const CommandCall& call) { SetMode(call.run, call.unit, call.args[0], call.out); }},
      {"set-address", "set-address N                  gives the unit the bus address N (1 to 255)", 1, 1,
       AtOneAddress(), false, [](const CommandCall& call) { SetAddress(call.run, call.unit, call.args[0], call.out); }},
      {"reset",
       "reset [--wait]                 restarts the unit; --wait: until it answers\n"
       "                                 again, at most 10 s",
       0, 0, AtOneAddress({Option::kWait}), false,
       [](const CommandCall& call) { ResetUnit(call.run, call.unit, call.options.Given(Option::kWait), call.out); }},
      {"flash",
       "flash FILE [--report LOG] [--verify [--expect-version X.YY [--force]]]\n"
       "                                 loads a .kvx firmware file; with --port given\n"
       "                                 several times, one unit per port at once;\n"
       "                                 --verify reads the version before and after;\n"
       "                                 a unit on X.YY already is left as it is\n"
       "                                 unless --force",
       1, 1,
       AtOneAddress({Option::kProgress, Option::kReport, Option::kVerify, Option::kExpectVersion, Option::kForce}),
       true,
       [](const CommandCall& call) {
         // Only --report is read from the options here; what concerns verifying comes ready in
         // call.verify. The ports go along as a list, for one unit on each.
         Flash(call.run, call.unit, call.ports, call.args[0], {call.options.Value(Option::kReport), call.verify},
               call.out);
       }},
      {"monitor",
       "monitor [display|inputs]       the display (or the inputs and FAB) every\n"
       "                                 200 ms, a line per change, until Ctrl+C;\n"
       "                                 then what the line did (requests, answers,\n"
       "                                 answer times)",
       0, 1, AtOneAddress({Option::kReadings}), false, StartMonitor},
      {"station",
       "station FILE [--count N] [--report LOG] [--expect-version X.YY [--force]]\n"
       "        [--check [--inputs-expect WORD]]\n"
       "                                 a production station: on each --port, waits\n"
       "                                 for a unit, updates and verifies it (and\n"
       "                                 checks it), and\n"
       "                                 waits until it is unplugged; ends after N\n"
       "                                 units, or at Ctrl+C once the updates running\n"
       "                                 are over (Ctrl+C again breaks them off),\n"
       "                                 with a tally",
       1, 1,
       AtOneAddress({Option::kProgress, Option::kReport, Option::kExpectVersion, Option::kForce, Option::kCount,
                     Option::kCheck, Option::kInputsExpect}),
       true, StartStation},
      {"scan",
       "scan [--from N] [--to N]       asks every address from N to N (default 1 to\n"
       "                                 255) once; a line per unit that answers",
       0, 0, ToAUnit({Option::kProgress, Option::kFrom, Option::kTo}), false, StartScan},
  };
}

}  // namespace

bool Command::Takes(Option option) const { return std::find(options.begin(), options.end(), option) != options.end(); }

const std::vector<Command>& Commands() {
  // Built on the first call and kept until the program ends. The vector is const, so the pointers
  // CommandNamed gives out stay valid while commands run.
  static const std::vector<Command> kCommands = MakeCommands();
  return kCommands;
}

// Gives null when no name matches, so the caller must test the result before using it. Names are
// compared by SameWord, as the words of the commands are, and the first match in the table wins.
const Command* CommandNamed(const QString& given) {
  for (const Command& command : Commands()) {
    if (SameWord(given, command.name)) return &command;
  }
  return nullptr;
}

QString CommandsUsage() {
  QStringList lines;
  // The two spaces go before the whole text, not before each of its lines; longer texts bring the
  // indent of their further lines themselves.
  for (const Command& command : Commands()) lines << QStringLiteral("  ") + QString::fromUtf8(command.usage);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace kvx
