#pragma once

#include <QTranslator>

#include "locale/language.h"

namespace kvx {

// Installs the station's Polish texts (its failures' messages and why a
// unit failed, which kvxctl and the station screen both show) and the
// session's words for why a unit does not answer (which the window and
// kvxctl show too), built into this library; English, the texts in the
// sources, needs none.
void UseLanguage(Language language, QTranslator& translator);

}  // namespace kvx
