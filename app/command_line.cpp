#include "app/command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>

namespace kvx {
namespace {

// Qt's own options of a window program, which QApplication takes later:
// read here only so that they are no unknown options.
void AddQtOptions(QCommandLineParser& parser) {
  for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
                           "qwindowicon", "qwindowtitle", "session", "display", "geometry", "style", "stylesheet"}) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : {"reverse", "widgetcount", "nograb", "dograb"}) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

}  // namespace

CommandLine ReadCommandLine(const QCoreApplication& app) {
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
  // Qt's options are written with one dash: -platform, not -p -l -a ...
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  AddQtOptions(parser);
  parser.process(app);

  CommandLine options;
  if (parser.isSet(lang)) {
    options.language = LanguageFromCode(parser.value(lang));
    if (!options.language) {
      // Worded and ended as the parser ends on a bad option.
      std::fprintf(stderr, "%s: Unknown language '%s': use pl or en.\n",
                   qPrintable(QCoreApplication::applicationName()), qPrintable(parser.value(lang)));
      std::exit(EXIT_FAILURE);
    }
  }
  return options;
}

}  // namespace kvx
