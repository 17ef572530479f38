#pragma once

#include <QString>
#include <optional>

namespace kvx {

// The languages of the tool's texts, shared by the window and kvxctl: the
// window speaks Polish unless asked for English, kvxctl the other way round.
enum class Language { kPolish, kEnglish };

// "pl" or "en" exactly, as the window's --lang and its settings spell them;
// any other code names no language.
std::optional<Language> LanguageFromCode(const QString& code);
// en or pl, whatever the case, as kvxctl's --lang takes them.
std::optional<Language> LanguageNamed(const QString& name);
QString LanguageCode(Language language);

}  // namespace kvx
