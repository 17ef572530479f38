#pragma once

#include <QCoreApplication>
#include <QTranslator>

#include "station/station_language.h"

namespace kvx {

// The window as it is launched in Polish: the words it shares with kvxctl
// (why the unit does not answer) come from the station's Polish
// translation.
class PolishSharedWords {
 public:
  PolishSharedWords() { UseLanguage(Language::kPolish, translator_); }
  // For a window in English, which leaves them in English.
  void Remove() { QCoreApplication::removeTranslator(&translator_); }

 private:
  QTranslator translator_;
};

}  // namespace kvx
