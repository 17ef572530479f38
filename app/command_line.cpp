#include "app/command_line.h"

#include <QCommandLineParser>
#include <string_view>

namespace kvx {

bool AsksOnlyForText(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" || arg == "--version") return true;
  }
  return false;
}

void ReadCommandLine(const QCoreApplication& app) {
  QCoreApplication::setApplicationName(QStringLiteral("kvx"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "The KVX service tool: read and set the unit's display, LEDs and outputs, read its inputs,\n"
      "change its address and mode, watch the serial traffic and load new firmware.\n"
      "Serial ports are listed from the system; KVX_PORTS (colon-separated) lists more first."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);
}

}  // namespace kvx
