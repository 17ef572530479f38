#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

#include "locale/language.h"

namespace kvx {

// What kvxctl speaks through: its own texts, and the station's that it
// tells as well (a failure's message, why a unit failed).
struct KvxctlTranslators {
  QTranslator kvxctl;
  QTranslator station;
};

// Installs kvxctl's Polish texts, built into this library, and the
// station's; English, the texts in the sources, needs none. The
// translators must outlive what is told.
void UseLanguage(Language language, KvxctlTranslators& translators);

// The --lang value among the program's arguments, looked for before they are
// parsed, so that even a complaint about them is in the language asked for.
// Empty when none is given.
QString LanguageArgument(const QStringList& arguments);

}  // namespace kvx
