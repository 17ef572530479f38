#pragma once

#include <QString>

#include "session/language.h"

class QTranslator;

namespace kvx {

// The window speaks Polish, the texts in its sources, or English from the
// translation built into the program; this is where that translation is built in.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/kvx_en.qm");

// Gives the application's texts in the language from now on, through the
// translator, which must outlive every window. Polish needs no translator.
// False when the translation cannot be loaded: the texts stay Polish.
bool InstallLanguage(QTranslator& translator, Language language);

}  // namespace kvx
