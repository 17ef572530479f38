#pragma once

#include <QString>

#include "locale/language.h"

class QTranslator;

namespace kvx {

// The window speaks Polish, the texts in its sources, or English from the
// translation built into the program; this is where that translation is built in.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/kvx_en.qm");

// Gives the application's texts in the language from now on, through the
// translator, which must outlive every window: English from the translation
// built in; for Polish, Qt's own texts (its file dialogs and menus) from the
// system's Qt translations, as the window's own texts are Polish already.
// False when the translation cannot be loaded: English leaves the window
// Polish, Polish leaves Qt's texts English.
bool InstallLanguage(QTranslator& translator, Language language);

}  // namespace kvx
