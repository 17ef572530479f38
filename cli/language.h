#pragma once

#include <QString>
#include <QStringList>

#include "locale/language.h"

namespace kvx {

// The --lang value among the program's arguments, looked for before they are
// parsed, so that even a complaint about them is in the language asked for.
// Empty when none is given.
QString LanguageArgument(const QStringList& arguments);

}  // namespace kvx
