// kvxctl: the KVX unit from the command line. Every job of the window, one
// command at a time, for scripts and production lines; flash updates several
// units at once, one per port.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define KVX_ISATTY _isatty
#else
#include <unistd.h>
#define KVX_ISATTY isatty
#endif

#include "cli/cli_failure.h"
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

Exit codes:
  0  done
  1  the unit answered with an error or refused the update
  2  bad usage or a bad file
  3  no answer
  4  the port could not be opened, or was lost)";

bool OnTerminal() { return KVX_ISATTY(1) != 0; }

QString Bar(const FlashProgress& p) {
  constexpr int kWidth = 30;
  const int filled = p.blocks > 0 ? p.block * kWidth / p.blocks : 0;
  return QStringLiteral("[%1%2] %3/%4 blocks, %5 B/s, %6 s left, %7 resends")
      .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
      .arg(p.block)
      .arg(p.blocks)
      .arg(static_cast<int>(p.bytes_per_second))
      .arg(p.seconds_left, 0, 'f', 1)
      .arg(p.resends);
}

struct FlashResult {
  QString port;
  ExitCode code = kExitDone;
  QString message;
  double seconds = 0;
};

// One unit per port, each in a thread of its own with its own event loop;
// one failing unit never stops the others.
int Flash(const UnitOptions& unit, const QStringList& ports, const QString& path, Output& out) {
  const Bytes file = ReadCheckedFirmware(path);
  const bool several = ports.size() > 1;
  std::vector<FlashResult> results(static_cast<size_t>(ports.size()));
  std::vector<std::unique_ptr<QThread>> threads;
  for (qsizetype n = 0; n < ports.size(); ++n) {
    FlashResult& result = results[static_cast<size_t>(n)];
    result.port = ports[n];
    UnitOptions options = unit;
    options.port = ports[n];
    threads.emplace_back(QThread::create([&out, &file, &result, options, several] {
      QElapsedTimer clock;
      clock.start();
      int last_tenth = -1;
      const auto progress = [&](const FlashProgress& p) {
        if (out.json()) {
          out.Result({}, {{"port", options.port}, {"block", p.block}, {"blocks", p.blocks},
                          {"bytes_per_second", p.bytes_per_second}, {"seconds_left", p.seconds_left},
                          {"resends", p.resends}});
        } else if (several) {
          const int tenth = p.block * 10 / std::max(p.blocks, 1);
          if (tenth != last_tenth) out.Result(options.port + ": " + Bar(p), {});
          last_tenth = tenth;
        } else if (OnTerminal()) {
          out.Progress(Bar(p));
        }
      };
      try {
        FlashUnit(options, file, progress);
        result.message = QStringLiteral("Aktualizacja zakonczona");
      } catch (const CliFailure& e) {
        result.code = e.code();
        result.message = QString::fromStdString(e.what());
      } catch (const std::exception& e) {
        result.code = kExitPort;
        result.message = QString::fromStdString(e.what());
      }
      result.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    }));
    threads.back()->start();
  }
  for (auto& thread : threads) thread->wait();
  out.EndProgress();

  ExitCode worst = kExitDone;
  for (const FlashResult& r : results) {
    worst = std::max(worst, r.code);
    if (r.code != kExitDone) std::fprintf(stderr, "%s\n", r.message.toUtf8().constData());
    out.Result(QStringLiteral("%1\t%2\t%3 s").arg(r.port, r.code == kExitDone ? QStringLiteral("ok") : r.message)
                   .arg(r.seconds, 0, 'f', 1),
               {{"port", r.port}, {"result", r.code == kExitDone ? "ok" : "failed"}, {"exit_code", r.code},
                {"message", r.message}, {"seconds", r.seconds}});
  }
  return worst;
}

int Run(QCoreApplication& app) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The KVX unit from the command line.\n\n") + kUsage);
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do; see the commands above."));
  const QCommandLineOption port({"p", "port"}, "The serial port (repeat it for flash).", "PORT");
  const QCommandLineOption address({"a", "address"}, "The unit's bus address (default 1).", "N", "1");
  const QCommandLineOption timeout({"t", "timeout"}, "How long to wait for each answer (default 500).", "MS", "500");
  const QCommandLineOption json("json", "One JSON object per result line.");
  const QCommandLineOption codes("codes", "write display: the three digit codes, 0 to 3 each.", "C1,C2,C3");
  const QCommandLineOption readings("readings", "monitor: stop after this many readings.", "N", "0");
  parser.addOptions({port, address, timeout, json, codes, readings});
  if (!parser.parse(QCoreApplication::arguments())) throw CliFailure(kExitUsage, parser.errorText().toStdString());
  if (parser.isSet("help")) {
    std::fputs(parser.helpText().toUtf8().constData(), stdout);
    return kExitDone;
  }
  if (parser.isSet("version")) {
    std::printf("kvxctl %s\n", qPrintable(app.applicationVersion()));
    return kExitDone;
  }

  Output out(parser.isSet(json));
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

  if (command == "read") {
    expect_args(1);
    ReadCommand(unit, rest[0], out);
  } else if (command == "write") {
    expect_args(2);
    if (rest[0] != "display") throw CliFailure(kExitUsage, "write what: display");
    WriteDisplay(unit, rest[1], parser.value(codes), out);
  } else if (command == "leds") {
    expect_args(1);
    SetLeds(unit, rest[0], out);
  } else if (command == "outputs") {
    SetOutputs(unit, rest, out);
  } else if (command == "mode") {
    expect_args(1);
    SetMode(unit, rest[0], out);
  } else if (command == "set-address") {
    expect_args(1);
    SetAddress(unit, rest[0], out);
  } else if (command == "reset") {
    expect_args(0);
    ResetUnit(unit, out);
  } else if (command == "flash") {
    expect_args(1);
    return Flash(unit, ports, rest[0], out);
  } else if (command == "monitor") {
    expect_args(0);
    Monitor(unit, out, NumberArgument(parser.value(readings), 0, 1 << 30, "--readings"));
  } else {
    throw CliFailure(kExitUsage, "unknown command '" + command.toStdString() + "'; see kvxctl --help");
  }
  return kExitDone;
}

}  // namespace
}  // namespace kvx

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kvxctl"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
  try {
    return kvx::Run(app);
  } catch (const kvx::CliFailure& e) {
    std::fprintf(stderr, "kvxctl: %s\n", e.what());
    return e.code();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kvxctl: %s\n", e.what());
    return kvx::kExitPort;
  }
}
