#include "app/command_line.h"

#include <QCommandLineParser>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kvx {

bool AsksOnlyForText(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version") return true;
  }
  return false;
}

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
