/*
 * Ends the command line at the first option, in the enum's order, that the command does not take,
 * and names the commands that do.
 */
#include "cli/option_scope.h"

#include <QCoreApplication>

#include "cli/cli_failure.h"

namespace kvx {
namespace {

// The names of the commands that take the option.
QStringList CommandsTaking(Option option) {
  QStringList names;
  for (const Command& each : Commands()) {
    if (each.Takes(option)) names << QString::fromLatin1(each.name);
  }
  return names;
}

}  // namespace

void RefuseOptionsOutOfScope(const GivenOptions& given, const Command& command) {
  const std::vector<QCommandLineOption>& all = given.options().all();
  for (size_t n = 0; n < all.size(); ++n) {
    // The index serves as the Option itself, which holds because Options builds its list from a
    // table checked to be in the enum's order.
    const auto option = static_cast<Option>(n);
    if (!given.Given(option) || command.Takes(option)) continue;
    const QStringList taking = CommandsTaking(option);
    if (taking.isEmpty()) continue;
    BadUsage(QCoreApplication::translate("kvxctl", "%1 does not apply to %2: it is for %3")
                 .arg(Dashed(all[n].names().constLast()), QString::fromLatin1(command.name),
                      taking.join(QStringLiteral(", "))));
  }
}

}  // namespace kvx
