/*
 * Loads the translation file for a language into the caller's translator and installs it only if
 * that succeeded, so a failed load leaves the application's texts unchanged.
 */
#include "app/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kvx {

bool InstallLanguage(QTranslator& translator, Language language) {
  // The Polish locale, base name and prefix combine to qtbase_pl, searched for in Qt's
  // translations folder.
  const bool loaded = language == Language::kPolish
                          ? translator.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                                            QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                          : translator.load(kEnglishTranslation);
  return loaded && QCoreApplication::installTranslator(&translator);
}

}  // namespace kvx
