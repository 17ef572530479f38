#include "app/language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kvx {

std::optional<Language> LanguageFromCode(const QString& code) {
  if (code == QLatin1String("pl")) return Language::kPolish;
  if (code == QLatin1String("en")) return Language::kEnglish;
  return std::nullopt;
}

QString LanguageCode(Language language) {
  return language == Language::kEnglish ? QStringLiteral("en") : QStringLiteral("pl");
}

bool InstallLanguage(QTranslator& translator, Language language) {
  if (language == Language::kPolish) return true;
  return translator.load(kEnglishTranslation) && QCoreApplication::installTranslator(&translator);
}

}  // namespace kvx
