// kvxctl: the KVX unit from the command line. Every job of the window, one
// command at a time, for scripts and production lines; flash updates several
// units at once, one per port.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonObject>
#include <cstdio>
#include <optional>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/flash.h"
#include "cli/output.h"

namespace kvx {
namespace {

const char* const kUsage = R"(Commands:
  ports                          the serial ports, with their device names
  read display|inputs|device     the display, the inputs and FAB, or the
                                 firmware version and the operating mode
  write display NUMBER [--codes C1,C2,C3]
  leds S1,S2,...,S8              each off, green or red
  outputs [pk1] [pk2] [12v]      the outputs named are switched on, the rest off
  mode "Mod Bus"|Odkurzacz|Dozownik
  set-address N                  gives the unit the bus address N
  reset                          restarts the unit
  flash FILE                     loads a .kvx firmware file; with --port given
                                 several times, one unit per port at once
  monitor                        the display every 200 ms, a line per change,
                                 until Ctrl+C
  scan [--from N] [--to N]       asks every address from N to N (default 1 to
                                 247) once; a line per unit that answers

Exit codes:
  0  done
  1  the unit answered with an error or refused the update
  2  bad usage or a bad file
  3  no answer
  4  the port could not be opened, or was lost)";

// Starts the command; what talks to a unit ends the run later, from the
// event loop.
std::optional<int> Run(QCoreApplication& app, CliRun& run, std::optional<Output>& output) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The KVX unit from the command line.\n\n") + kUsage);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do; see the commands above."));
  const QCommandLineOption port({"p", "port"},
                               "The serial port, or tcp://HOST:PORT or rfc2217://HOST:PORT for one served over the "
                               "network (repeat it for flash).",
                               "PORT");
  const QCommandLineOption address({"a", "address"}, "The unit's bus address (default 1).", "N", "1");
  const QString answer_time = QString::number(Session::kAnswerTime.count());
  const QCommandLineOption timeout({"t", "timeout"}, "How long to wait for each answer (default " + answer_time + ").",
                                   "MS", answer_time);
  const QCommandLineOption json("json", "One JSON object per result line.");
  const QCommandLineOption codes("codes", "write display: the three digit codes, 0 to 3 each.", "C1,C2,C3");
  const QCommandLineOption readings("readings", "monitor: stop after this many readings.", "N", "0");
  const QCommandLineOption verbose("verbose", "Tell on standard error whether each port was granted low latency.");
  const QCommandLineOption from("from", "scan: the first address (default 1).", "N", "1");
  const QCommandLineOption to("to", "scan: the last address (default 247).", "N", "247");
  parser.addOptions({port, address, timeout, json, codes, readings, verbose, from, to});
  if (!parser.parse(QCoreApplication::arguments())) throw CliFailure(kExitUsage, parser.errorText().toStdString());
  if (parser.isSet("help")) {
    std::fputs(parser.helpText().toUtf8().constData(), stdout);
    return kExitDone;
  }
  if (parser.isSet("version")) {
    std::printf("kvxctl %s\n", qPrintable(app.applicationVersion()));
    return kExitDone;
  }

  Output& out = output.emplace(parser.isSet(json));
  const QStringList args = parser.positionalArguments();
  const QString command = args.value(0);
  const QStringList rest = args.mid(1);
  const auto expect_args = [&](qsizetype count) {
    if (rest.size() != count) {
      throw CliFailure(kExitUsage, command.toStdString() + " takes " + std::to_string(count) +
                                       " argument(s); see kvxctl --help");
    }
  };
  if (command.isEmpty()) throw CliFailure(kExitUsage, "no command given; see kvxctl --help");
  if (command == "ports") {
    expect_args(0);
    ListPorts(out);
    return kExitDone;
  }

  const QStringList ports = parser.values(port);
  if (ports.isEmpty()) throw CliFailure(kExitUsage, "no port given: --port PORT (kvxctl ports lists them)");
  if (ports.size() > 1 && command != "flash") throw CliFailure(kExitUsage, "only flash takes more than one --port");
  UnitOptions unit;
  unit.port = ports.front();
  unit.address = static_cast<uint8_t>(NumberArgument(parser.value(address), 1, 247, "--address"));
  unit.timeout = std::chrono::milliseconds(NumberArgument(parser.value(timeout), 1, 600000, "--timeout"));
  unit.verbose = parser.isSet(verbose);

  if (command == "read") {
    expect_args(1);
    ReadCommand(run, unit, rest[0], out);
  } else if (command == "write") {
    expect_args(2);
    if (rest[0] != "display") throw CliFailure(kExitUsage, "write what: display");
    WriteDisplay(run, unit, rest[1], parser.value(codes), out);
  } else if (command == "leds") {
    expect_args(1);
    SetLeds(run, unit, rest[0], out);
  } else if (command == "outputs") {
    SetOutputs(run, unit, rest, out);
  } else if (command == "mode") {
    expect_args(1);
    SetMode(run, unit, rest[0], out);
  } else if (command == "set-address") {
    expect_args(1);
    SetAddress(run, unit, rest[0], out);
  } else if (command == "reset") {
    expect_args(0);
    ResetUnit(run, unit, out);
  } else if (command == "flash") {
    expect_args(1);
    Flash(run, unit, ports, rest[0], out);
  } else if (command == "scan") {
    expect_args(0);
    Scan(run, unit, NumberArgument(parser.value(from), 1, 247, "--from"),
         NumberArgument(parser.value(to), 1, 247, "--to"), out);
  } else if (command == "monitor") {
    expect_args(0);
    Monitor(run, unit, out, NumberArgument(parser.value(readings), 0, 1 << 30, "--readings"));
  } else {
    throw CliFailure(kExitUsage, "unknown command '" + command.toStdString() + "'; see kvxctl --help");
  }
  return std::nullopt;
}

}  // namespace
}  // namespace kvx

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kvxctl"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
  // Both outlive the event loop that the commands finish in.
  kvx::CliRun run;
  std::optional<kvx::Output> output;
  try {
    if (const std::optional<int> code = kvx::Run(app, run, output)) return *code;
    // A command that talks to a unit has started; it ends the run.
    if (!run.finished()) QCoreApplication::exec();
    return run.exit_code();
  } catch (const kvx::CliFailure& e) {
    std::fprintf(stderr, "kvxctl: %s\n", e.what());
    return e.code();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvxctl: %s\n", e.what());
    return kvx::kExitPort;
  }
}
