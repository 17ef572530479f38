#pragma once

#include <QTranslator>

#include "locale/language.h"

namespace kvx {

// Installs the Polish texts of kvxctl and of the station (its failures'
// messages, which the station screen shows too) and the session's words for
// why a unit does not answer (which the window shows too), built into this
// library; English, the texts in the sources, needs none.
void UseLanguage(Language language, QTranslator& translator);

}  // namespace kvx
