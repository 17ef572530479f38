/*
 * Finds the language in the raw arguments and installs the translators for it.
 */
#include "cli/language.h"

#include <QCoreApplication>

#include "station/station_language.h"

namespace kvx {

void UseLanguage(Language language, KvxctlTranslators& translators) {
  UseLanguage(language, translators.station);
  if (language != Language::kPolish) return;
  if (translators.kvxctl.load(QStringLiteral(":/i18n/kvxctl_pl.qm"))) {
    QCoreApplication::installTranslator(&translators.kvxctl);
  }
}

QString LanguageArgument(const QStringList& arguments) {
  QString value;
  // Index 0 is the program's name. The last value wins: --lang=en --lang pl gives pl; a final
  // --lang without a value changes nothing.
  for (qsizetype n = 1; n < arguments.size(); ++n) {
    const QString& argument = arguments[n];
    if (argument == QLatin1String("--")) break;
    if (argument == QLatin1String("--lang") && n + 1 < arguments.size()) value = arguments[++n];
    if (argument.startsWith(QLatin1String("--lang="))) value = argument.mid(7);
  }
  return value;
}

}  // namespace kvx
