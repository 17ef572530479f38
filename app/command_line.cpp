/*
 * Turns the program's arguments into a CommandLine, or ends the program when they make no sense.
 * All options are registered with one QCommandLineParser first, because the parser rejects a name
 * it has not been given. After parsing, two checks remain that the parser cannot make: whether the
 * language code is known, and whether a station option came without the station screen. Station
 * values are passed on as plain text, so a malformed number gets through here.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

namespace kvx {
namespace {

// Qt's own options of a window program, which QApplication takes later:
// read here only so that they are no unknown options.
void AddQtOptions(QCommandLineParser& parser) {
  // These options take a value, and the parser has to know it: for "-platform offscreen" it then
  // consumes both words, instead of leaving "offscreen" behind as a positional argument.
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                           "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"}) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  // Plain switches: declared with a value, they would swallow the argument that follows them.
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"}) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

// The station screen's options, kvxctl station's own: its rules are checked
// once the screen starts.
struct StationOptionNames {
  // The same option objects serve to register and to query, so a name is spelled once. An option
  // with a value name as its last argument requires a value; one without is a switch.
  QCommandLineOption station{QStringLiteral("station"),
                             QStringLiteral("Open the station screen for the operator: kvxctl station with a tile per "
                                            "port, updating FILE on each --port."),
                             QStringLiteral("FILE")};
  QCommandLineOption form{QStringLiteral("station-form"),
                          QStringLiteral("Open the station screen's start form (file, ports, options).")};
  QCommandLineOption port{{QStringLiteral("p"), QStringLiteral("port")},
                          QStringLiteral("--station: a port to take units on; repeat it for more."),
                          QStringLiteral("PORT")};
  QCommandLineOption address{{QStringLiteral("a"), QStringLiteral("address")},
                             QStringLiteral("--station: the units' bus address (default 1)."),
                             QStringLiteral("N")};
  QCommandLineOption timeout{{QStringLiteral("t"), QStringLiteral("timeout")},
                             QStringLiteral("--station: how long to wait for each answer, in ms."),
                             QStringLiteral("MS")};
  QCommandLineOption count{QStringLiteral("count"), QStringLiteral("--station: stop after this many units in all."),
                           QStringLiteral("N")};
  QCommandLineOption report{QStringLiteral("report"),
                            QStringLiteral("--station: append a JSON line per unit to this file."),
                            QStringLiteral("FILE")};
  QCommandLineOption expect{QStringLiteral("expect-version"),
                            QStringLiteral("--station: the version the unit must run after the update, as 0.12; a "
                                           "unit that runs it already is not updated again."),
                            QStringLiteral("X.YY")};
  QCommandLineOption force{QStringLiteral("force"),
                           QStringLiteral("--station: with --expect-version, update a unit that runs it already.")};
  QCommandLineOption check{QStringLiteral("check"),
                           QStringLiteral("--station: the end-of-line check after the read-back, which the operator "
                                          "confirms with PASS or FAIL.")};
  QCommandLineOption inputs{QStringLiteral("inputs-expect"),
                            QStringLiteral("--station --check: the inputs the unit must read, as 0x0181."),
                            QStringLiteral("WORD")};

  // Every member has to be in this list: the parser warns about a query for an option it was never
  // given and answers as if it were absent.
  void AddTo(QCommandLineParser& parser) const {
    parser.addOptions({station, form, port, address, timeout, count, report, expect, force, check, inputs});
  }

  // Valid only after the parser has processed the arguments. An option left out gives an empty
  // text, an empty list or false. Only the port is read with values(), which keeps all repeats:
  // "-p A -p B" gives A and B, while "--count 2 --count 5" gives just 5.
  StationArguments From(const QCommandLineParser& parser) const {
    StationArguments arguments;
    arguments.file = parser.value(station);
    arguments.ports = parser.values(port);
    arguments.address = parser.value(address);
    arguments.timeout = parser.value(timeout);
    arguments.count = parser.value(count);
    arguments.report = parser.value(report);
    arguments.expected_version = parser.value(expect);
    arguments.force = parser.isSet(force);
    arguments.check = parser.isSet(check);
    arguments.expected_inputs = parser.value(inputs);
    return arguments;
  }

  // Given without --station or --station-form, an option would be ignored.
  QString Stray(const QCommandLineParser& parser) const {
    // The first match in this order is the one reported, wherever it stood on the command line:
    // with both --count and --port given, port is named. The last name is the long one, so "-p X"
    // is reported as "port", which fits the two dashes the caller puts before it. An empty result
    // means that none was given.
    for (const QCommandLineOption* option :
         {&port, &address, &timeout, &count, &report, &expect, &force, &check, &inputs}) {
      if (parser.isSet(*option)) return option->names().constLast();
    }
    return {};
  }
};

// std::exit does not unwind the stack, so the caller's parser and application object are not
// destroyed. Callers rely on this never returning and have no error path of their own.
[[noreturn]] void RefuseCommandLine(const QString& why) {
  // Worded and ended as the parser ends on a bad option.
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(why));
  std::exit(EXIT_FAILURE);
}

}  // namespace

CommandLine ReadCommandLine(const QCoreApplication& app) {
  // Name and version are set before parsing, since --version prints them from within process() and
  // the error texts start with the name.
  QCoreApplication::setApplicationName(QStringLiteral("kvx"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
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
  const StationOptionNames station;
  station.AddTo(parser);
  // Qt's options are written with one dash: -platform, not -p -l -a ...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  // This has to come before process(), which ends the program on any option not registered by
  // then.
  AddQtOptions(parser);
  // Help, version and parse errors end the program inside this call, so the code below sees only
  // options that parsed.
  parser.process(app);

  CommandLine options;
  // Without --lang the language stays empty, which lets the caller tell "not given" from a choice
  // and fall back on the one it kept.
  if (parser.isSet(lang)) {
    options.language = LanguageFromCode(parser.value(lang));
    if (!options.language) {
      RefuseCommandLine(QStringLiteral("Unknown language '%1': use pl or en.").arg(parser.value(lang)));
    }
  }
  options.station_form = parser.isSet(station.form);
  // Either option is enough to fill the station arguments. With --station-form alone the file is
  // empty, but the other options given still arrive. The stray check runs only when both are
  // absent.
  if (parser.isSet(station.station) || options.station_form) {
    options.station = station.From(parser);
  } else if (const QString stray = station.Stray(parser); !stray.isEmpty()) {
    RefuseCommandLine(QStringLiteral("--%1 is for --station.").arg(stray));
  }
  return options;
}

}  // namespace kvx
