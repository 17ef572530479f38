/*
 * Loads the Polish texts into the caller's translator and installs it only when loading succeeds.
 */
#include "station/station_language.h"

#include <QCoreApplication>

namespace kvx {

void UseLanguage(Language language, QTranslator& translator) {
  if (language != Language::kPolish) return;
  if (translator.load(QStringLiteral(":/i18n/station_pl.qm"))) QCoreApplication::installTranslator(&translator);
}

}  // namespace kvx
