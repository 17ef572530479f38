#pragma once

#include <QString>
#include <optional>

class QTranslator;

namespace kvx {

// The window's languages: Polish, the texts in the sources, or
// English from the translation built into the program.
enum class Language { kPolish, kEnglish };

// "pl" or "en"; any other code names no language.
std::optional<Language> LanguageFromCode(const QString& code);
QString LanguageCode(Language language);

// Where the English translation is built in.
inline const QString kEnglishTranslation = QStringLiteral(":/i18n/kvx_en.qm");

// Gives the application's texts in the language from now on, through the
// translator, which must outlive every window. Polish needs no translator.
// False when the translation cannot be loaded: the texts stay Polish.
bool InstallLanguage(QTranslator& translator, Language language);

}  // namespace kvx
