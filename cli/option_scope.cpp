#include "cli/option_scope.h"

#include <QCoreApplication>

#include "cli/cli_failure.h"

namespace kvx {

QString Dashed(const QString& option_name) { return (option_name.size() == 1 ? "-" : "--") + option_name; }

void RefuseOptionsOutOfScope(const QCommandLineParser& parser, const QString& command,
                             std::span<const OptionScope> scopes) {
  for (const OptionScope& scope : scopes) {
    if (!parser.isSet(scope.option) || scope.commands.contains(command)) continue;
    BadUsage(QCoreApplication::translate("kvxctl", "%1 does not apply to %2: it is for %3")
                 .arg(Dashed(scope.option.names().constLast()), command, scope.commands.join(QStringLiteral(", "))));
  }
}

}  // namespace kvx
