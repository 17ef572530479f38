/*
 * Builds a CommandLine from the argument list in one pass over a single parser. The tool's own
 * options, the station's and Qt's are all declared first, because processing ends the program on
 * an option it doesn't know. What the parser can't judge is checked afterwards: the language code,
 * and station options given without a station. Either failure ends the process, so a CommandLine
 * that is returned has passed both checks. The table of station options drives both their
 * declaration and the search for stray ones, so the two cover the same set.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "station/station_command_line.h"

namespace kvx {
namespace {

// Qt's own options of a window program, which QApplication takes later:
// read here only so that they are no unknown options.
void AddQtOptions(QCommandLineParser& parser) {
  // The value name makes these options take an argument: in "-style fusion" the second word
  // belongs to the first. Declared as plain flags, they would leave "fusion" behind as a
  // positional argument.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                           "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"}) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  // Flags without a value. With a value name, "-reverse --station-form" would swallow
  // --station-form as the value of -reverse.
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"}) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// kvx's help for each of the station's options: they mean what they mean
// to kvxctl station, and are read and checked as it reads them once the
// screen starts.
QString StationHelp(StationOption option) {
  // Without a default case, a compiler that warns about unhandled enumerators can point out an
  // option added without its help.
  switch (option) {
    case StationOption::kPort:
      return QStringLiteral("--station: a port to take units on; repeat it for more.");
    case StationOption::kAddress:
      return QStringLiteral("--station: the units' bus address (default 1).");
    case StationOption::kTimeout:
      return QStringLiteral("--station: how long to wait for each answer, in ms.");
    case StationOption::kCount:
      return QStringLiteral("--station: stop after this many units in all.");
    case StationOption::kReport:
      return QStringLiteral("--station: append a JSON line per unit to this file.");
    case StationOption::kExpectVersion:
      return QStringLiteral(
          "--station: the version the unit must run after the update, as 0.12; a unit that runs it already is not "
          "updated again.");
    case StationOption::kForce:
      return QStringLiteral("--station: with --expect-version, update a unit that runs it already.");
    case StationOption::kCheck:
      return QStringLiteral(
          "--station: the end-of-line check after the read-back, which the operator confirms with PASS or FAIL.");
    case StationOption::kInputsExpect:
      return QStringLiteral("--station --check: the inputs the unit must read, as 0x0181.");
  }
  return {};
}

// Given without --station or --station-form, a station's option would be
// ignored: its name, or none.
QString StrayStationOption(const QCommandLineParser& parser) {
  // With several stray options, the first in table order is named, whatever order they were typed
  // in.
  for (const StationOption option : kStationOptions) {
    QString name = QString::fromLatin1(NameOf(option).name);
    if (parser.isSet(name)) return name;
  }
  return {};
}

// std::exit doesn't unwind the stack, so the callers' local objects are not destroyed. Callers
// rely on it not returning and have no error path after it.
[[noreturn]] void RefuseCommandLine(const QString& why) {
  // Worded and ended as the parser ends on a bad option.
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
  std::exit(EXIT_FAILURE);
}

}  // namespace

CommandLine ReadCommandLine(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The KVX service tool: read and set the unit's display, LEDs and outputs, read its inputs,\n"
                     "change its address and mode, watch the serial traffic and load new firmware.\n"
                     "Serial ports are listed from the system; KVX_PORTS (colon-separated) lists more first."));
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption lang(
      QStringLiteral("lang"),
      QStringLiteral("The window's language: pl (Polish, the default) or en (English). Kept for later starts."),
      QStringLiteral("language"));
  parser.addOption(lang);
  const QCommandLineOption station(QStringLiteral("station"),
                                   QStringLiteral("Open the station screen for the operator: kvxctl station with a "
                                                  "tile per port, updating FILE on each --port."),
                                   QStringLiteral("FILE"));
  const QCommandLineOption station_form(QStringLiteral("station-form"),
                                        QStringLiteral("Open the station screen's start form (file, ports, options)."));
  parser.addOptions({station, station_form});
  for (const StationOption option : kStationOptions) {
    parser.addOption(CommandLineOption(NameOf(option), StationHelp(option)));
  }
  // Qt's options are written with one dash: -platform, not -p -l -a ...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  AddQtOptions(parser);
  // Help, version, an unknown option or a missing value end the program inside this call.
  parser.process(arguments);

  CommandLine options;
  // Without --lang the language stays empty, which the caller can tell from a choice of Polish. If
  // the option is repeated, the last one counts.
  if (parser.isSet(lang)) {
    options.language = LanguageFromCode(parser.value(lang));
    if (!options.language) {
      RefuseCommandLine(QStringLiteral("Unknown language '%1': use pl or en.").arg(parser.value(lang)));
    }
  }
  options.station_form = parser.isSet(station_form);
  // Either option is enough: "--station-form --port X" keeps the port for the form, while "--port
  // X" alone is refused with "--port is for --station."
  if (parser.isSet(station) || options.station_form) {
    options.station = StationArgumentsGiven(parser);
    // Set after the assignment above, which replaces the whole value. With --station-form alone
    // the file is empty.
    options.station->file = parser.value(station);
  } else if (const QString stray = StrayStationOption(parser); !stray.isEmpty()) {
    RefuseCommandLine(QStringLiteral("--%1 is for --station.").arg(stray));
  }
  return options;
}

}  // namespace kvx
