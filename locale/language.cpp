#include "locale/language.h"

namespace kvx {

std::optional<Language> LanguageFromCode(const QString& code) {
  if (code == QLatin1String("pl")) return Language::kPolish;
  if (code == QLatin1String("en")) return Language::kEnglish;
  return std::nullopt;
}

std::optional<Language> LanguageNamed(const QString& name) {
  if (name.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0) return Language::kEnglish;
  if (name.compare(QLatin1String("pl"), Qt::CaseInsensitive) == 0) return Language::kPolish;
  return std::nullopt;
}

QString LanguageCode(Language language) {
  return language == Language::kEnglish ? QStringLiteral("en") : QStringLiteral("pl");
}

}  // namespace kvx
