// kvxctl: the KVX unit from the command line. Every job of the window, one
// command at a time, for scripts and production lines; flash updates several
// units at once, one per port.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTranslator>
#include <array>
#include <cstdio>
#include <optional>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/flash.h"
#include "cli/language.h"
#include "cli/names.h"
#include "cli/option_scope.h"
#include "cli/output.h"
#include "cli/station.h"
#include "cli/trace.h"
#include "cli/unit_flash.h"
#include "session/network_com_port.h"
#include "session/unit_scanner.h"

namespace kvx {
namespace {

const char* const kUsage = R"(Commands:
  ports                          the serial ports, with their device names
  read display|inputs|leds|outputs|device|all
                                 the display, the inputs and FAB, the eight
                                 LEDs, the outputs, the firmware version and
                                 the operating mode, or all of them
  write display NUMBER [--codes C1,C2,C3]
  leds S1,S2,...,S8              each off, green or red
  outputs [pk1] [pk2] [12v]      the outputs named are switched on, the rest off
  mode modbus|vacuum|dispenser   also "Mod Bus", Odkurzacz, Dozownik
  set-address N                  gives the unit the bus address N (1 to 255)
  reset [--wait]                 restarts the unit; --wait: until it answers
                                 again, at most 10 s
  flash FILE [--report LOG] [--verify [--expect-version X.YY]]
                                 loads a .kvx firmware file; with --port given
                                 several times, one unit per port at once;
                                 --verify reads the version before and after
  monitor [display|inputs]       the display (or the inputs and FAB) every
                                 200 ms, a line per change, until Ctrl+C
  station FILE [--count N] [--report LOG]
                                 a production station: on each --port, waits
                                 for a unit, updates and verifies it, and
                                 waits until it is unplugged; ends after N
                                 units, or at Ctrl+C once the updates running
                                 are over, with a tally
  scan [--from N] [--to N]       asks every address from N to N (default 1 to
                                 255) once; a line per unit that answers

Exit codes:
  0  done
  1  the unit answered with an error or refused the update
  2  bad usage or a bad file
  3  no answer
  4  the port could not be opened, or was lost)";

const std::array<const char*, 12> kCommands = {"ports",       "read",  "write", "leds", "outputs", "mode",
                                               "set-address", "reset", "flash", "scan", "monitor", "station"};

// The command as kvxctl knows it, whatever its case; empty when unknown.
QString KnownCommand(const QString& given) {
  for (const char* command : kCommands) {
    if (SameWord(given, command)) return QString::fromLatin1(command);
  }
  return {};
}

[[noreturn]] void ParseFailure(const QCommandLineParser& parser) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    throw CliFailure(
        kExitUsage, error_code::kUnknownOption,
        QCoreApplication::translate("kvxctl", "unknown option '%1'; see kvxctl --help").arg(Dashed(unknown.front())));
  }
  // Otherwise a value missing after an option, or given to one that takes
  // none; Qt names the option between quotes.
  const QString text = parser.errorText();
  const QString option = text.section(QLatin1Char('\''), 1, 1);
  if (text.startsWith(QLatin1String("Missing value"))) {
    BadUsage(QCoreApplication::translate("kvxctl", "option '%1' needs a value").arg(option));
  }
  if (text.startsWith(QLatin1String("Unexpected value"))) {
    BadUsage(QCoreApplication::translate("kvxctl", "option '%1' takes no value").arg(option));
  }
  BadUsage(text);
}

// Starts the command; what talks to a unit ends the run later, from the
// event loop.
std::optional<int> Run(QCoreApplication& app, CliRun& run, Output& out) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The KVX unit from the command line. Commands and the words they take are matched in any "
                     "case.\n\n") +
      kUsage);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do; see the commands above."));
  const QCommandLineOption port({"p", "port"},
                                "The serial port, or tcp://HOST:PORT or rfc2217://HOST:PORT for one served over the "
                                "network (repeat it for flash).",
                                "PORT");
  const QCommandLineOption address({"a", "address"}, "The unit's bus address, 1 to 255 (default 1); not for scan.", "N",
                                   "1");
  const QString answer_time = QString::number(Timings{}.answer_time.count());
  const QCommandLineOption timeout({"t", "timeout"},
                                   "How long to wait for each answer (default " + answer_time + "); not for scan.",
                                   "MS", answer_time);
  const QCommandLineOption json("json",
                                "One JSON object per result line, stable English codes; a failure is one "
                                "JSON object on standard error.");
  const QCommandLineOption lang("lang", "The language of messages: en (default) or pl.", "LANG", "en");
  const QCommandLineOption progress(
      "progress", "flash, scan, station: tell progress on standard error even when it is not a terminal.");
  const QCommandLineOption codes("codes", "write display: the three digit codes, 0 to 3 each.", "C1,C2,C3");
  const QCommandLineOption readings(
      "readings", "monitor: stop after this many readings (at least 1; without it, at Ctrl+C).", "N", "0");
  const QCommandLineOption report("report", "flash, station: append a JSON line per unit to this file.", "FILE");
  const QCommandLineOption verify("verify",
                                  "flash: read the unit's version before the update and again once it has restarted "
                                  "(once a second, for up to 10 s).");
  const QCommandLineOption expect_version(
      "expect-version", "flash --verify: the version the unit must run after the update, as 0.12.", "X.YY");
  const QCommandLineOption wait("wait", "reset: wait until the unit answers again (at most 10 s).");
  const QCommandLineOption count("count", "station: end after this many units in all (at least 1).", "N");
  const QCommandLineOption trace("trace",
                                 "Add every line of traffic, with its time, to this file (flash with several ports: "
                                 "the port after the time); not for ports.",
                                 "FILE");
  const QCommandLineOption verbose("verbose", "Tell on standard error whether each port was granted low latency.");
  const QCommandLineOption from("from", "scan: the first address (default 1).", "N", "1");
  const QCommandLineOption to("to", "scan: the last address (default 255).", "N", "255");
  parser.addOptions({port, address, timeout, json, lang, progress, codes, readings, report, verify, expect_version,
                     wait, count, trace, verbose, from, to});
  if (!parser.parse(QCoreApplication::arguments())) ParseFailure(parser);
  if (parser.isSet("help")) {
    std::fputs(parser.helpText().toUtf8().constData(), stdout);
    return kExitDone;
  }
  if (parser.isSet("version")) {
    std::printf("kvxctl %s\n", qPrintable(app.applicationVersion()));
    return kExitDone;
  }

  const QStringList args = parser.positionalArguments();
  const QString given = args.value(0);
  const QStringList rest = args.mid(1);
  if (given.isEmpty()) BadUsage(QCoreApplication::translate("kvxctl", "no command given; see kvxctl --help"));
  const QString command = KnownCommand(given);
  if (command.isEmpty()) {
    throw CliFailure(kExitUsage, error_code::kUnknownCommand,
                     QCoreApplication::translate("kvxctl", "unknown command '%1'; see kvxctl --help").arg(given));
  }
  if (!LanguageNamed(parser.value(lang))) {
    BadUsage(QCoreApplication::translate("kvxctl", "--lang takes en or pl, not '%1'").arg(parser.value(lang)));
  }
  out.ShowProgress(parser.isSet(progress));
  const auto expect_args = [&](qsizetype least, qsizetype most) {
    if (rest.size() < least || rest.size() > most) {
      BadUsage(
          QCoreApplication::translate("kvxctl", "wrong number of arguments for %1; see kvxctl --help").arg(command));
    }
  };
  QStringList talking_to_a_unit;
  for (const char* each : kCommands) talking_to_a_unit << QString::fromLatin1(each);
  talking_to_a_unit.removeOne(QStringLiteral("ports"));
  QStringList at_one_address = talking_to_a_unit;
  at_one_address.removeOne(QStringLiteral("scan"));
  const std::array scopes{OptionScope{port, talking_to_a_unit},
                          OptionScope{verbose, talking_to_a_unit},
                          OptionScope{trace, talking_to_a_unit},
                          OptionScope{address, at_one_address},
                          OptionScope{timeout, at_one_address},
                          OptionScope{progress, {"flash", "scan", "station"}},
                          OptionScope{codes, {"write"}},
                          OptionScope{readings, {"monitor"}},
                          OptionScope{report, {"flash", "station"}},
                          OptionScope{verify, {"flash"}},
                          OptionScope{expect_version, {"flash", "station"}},
                          OptionScope{wait, {"reset"}},
                          OptionScope{count, {"station"}},
                          OptionScope{from, {"scan"}},
                          OptionScope{to, {"scan"}}};
  RefuseOptionsOutOfScope(parser, command, scopes);
  if (parser.isSet(expect_version) && !parser.isSet(verify) && command != "station") {
    BadUsage(QCoreApplication::translate("kvxctl", "--expect-version needs --verify"));
  }
  VerifyOptions verifying;
  verifying.verify = parser.isSet(verify);
  if (parser.isSet(expect_version)) {
    verifying.expected_version = FirmwareVersionOf(parser.value(expect_version));
    if (!verifying.expected_version) {
      BadUsage(QCoreApplication::translate("kvxctl", "--expect-version takes a version as 0.12, not '%1'")
                   .arg(parser.value(expect_version)));
    }
  }
  if (command == "ports") {
    expect_args(0, 0);
    ListPorts(out);
    return kExitDone;
  }

  const QStringList ports = parser.values(port);
  if (ports.isEmpty()) {
    BadUsage(QCoreApplication::translate("kvxctl", "no port given: --port PORT (kvxctl ports lists them)"));
  }
  for (const QString& name : ports) {
    // A mistyped network address is the command line's fault, not the port's.
    if (IsNetworkPortName(name) && !ParseNetworkPortName(name)) {
      BadUsage(
          QCoreApplication::translate("kvxctl", "%1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT")
              .arg(name));
    }
  }
  // One port named twice would be updated twice at once, the second failing.
  for (qsizetype n = 1; n < ports.size(); ++n) {
    if (ports.indexOf(ports[n]) < n) {
      BadUsage(QCoreApplication::translate("kvxctl", "the port %1 is given twice").arg(ports[n]));
    }
  }
  const bool updates = command == "flash" || command == "station";
  if (ports.size() > 1 && !updates) {
    BadUsage(QCoreApplication::translate("kvxctl", "only flash and station take more than one --port"));
  }
  UnitOptions unit;
  unit.port = ports.front();
  unit.address = static_cast<uint8_t>(NumberArgument(parser.value(address), kFirstAddress, kLastAddress, "--address"));
  unit.timeout = std::chrono::milliseconds(NumberArgument(parser.value(timeout), 1, 600000, "--timeout"));
  unit.verbose = parser.isSet(verbose);
  if (parser.isSet(trace)) unit.trace = OpenTrace(run, parser.value(trace));

  if (command == "read") {
    expect_args(1, 1);
    ReadCommand(run, unit, rest[0], out);
  } else if (command == "write") {
    expect_args(2, 2);
    if (!SameWord(rest[0], "display")) BadUsage(QCoreApplication::translate("kvxctl", "write what: display"));
    WriteDisplay(run, unit, rest[1], parser.value(codes), out);
  } else if (command == "leds") {
    expect_args(1, 1);
    SetLeds(run, unit, rest[0], out);
  } else if (command == "outputs") {
    SetOutputs(run, unit, rest, out);
  } else if (command == "mode") {
    expect_args(1, 1);
    SetMode(run, unit, rest[0], out);
  } else if (command == "set-address") {
    expect_args(1, 1);
    SetAddress(run, unit, rest[0], out);
  } else if (command == "reset") {
    expect_args(0, 0);
    ResetUnit(run, unit, parser.isSet(wait), out);
  } else if (command == "flash") {
    expect_args(1, 1);
    Flash(run, unit, ports, rest[0], {parser.value(report), verifying}, out);
  } else if (command == "station") {
    expect_args(1, 1);
    StationOptions options;
    options.report_path = parser.value(report);
    options.count = parser.isSet(count) ? NumberArgument(parser.value(count), 1, 1 << 30, "--count") : 0;
    options.verify = verifying;
    Station(run, unit, ports, rest[0], options, out);
  } else if (command == "scan") {
    expect_args(0, 0);
    Scan(run, unit, NumberArgument(parser.value(from), UnitScanner::kFirstAddress, UnitScanner::kLastAddress, "--from"),
         NumberArgument(parser.value(to), UnitScanner::kFirstAddress, UnitScanner::kLastAddress, "--to"), out);
  } else {
    expect_args(0, 1);
    const std::optional<Watched> watched = WatchedOf(rest);
    if (!watched) {
      BadUsage(QCoreApplication::translate("kvxctl", "monitor what: display or inputs, not '%1'").arg(rest.front()));
    }
    Monitor(run, unit, out, *watched,
            parser.isSet(readings) ? NumberArgument(parser.value(readings), 1, 1 << 30, "--readings") : 0);
  }
  return std::nullopt;
}

}  // namespace
}  // namespace kvx

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kvxctl"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
  // Looked for before the arguments are parsed: a complaint about them is
  // already in the language, and under --json, asked for.
  const QStringList arguments = QCoreApplication::arguments();
  QTranslator translator;
  kvx::UseLanguage(kvx::LanguageNamed(kvx::LanguageArgument(arguments)).value_or(kvx::Language::kEnglish), translator);
  // All three outlive the event loop that the commands finish in.
  kvx::Output out(arguments.mid(1).contains(QStringLiteral("--json")));
  kvx::CliRun run(out);
  try {
    if (const std::optional<int> code = kvx::Run(app, run, out)) return *code;
    // A command that talks to a unit has started; it ends the run.
    if (!run.finished()) QCoreApplication::exec();
    return run.exit_code();
  } catch (const kvx::CliFailure& e) {
    out.Failure(e);
    return e.code();
  } catch (const std::exception& e) {
    out.Failure(kvx::CliFailure(kvx::kExitPort, kvx::error_code::kPortFailed, QString::fromUtf8(e.what())));
    return kvx::kExitPort;
  }
}
