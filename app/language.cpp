#include "app/language.h"

#include <QCoreApplication>
#include <QTranslator>

namespace kvx {

bool InstallLanguage(QTranslator& translator, Language language) {
  if (language == Language::kPolish) return true;
  return translator.load(kEnglishTranslation) && QCoreApplication::installTranslator(&translator);
}

}  // namespace kvx
