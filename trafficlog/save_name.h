#pragma once

#include <QString>

namespace kvx {

// The file a save writes: the chosen name, with ".txt" added when the name
// has no extension of its own (a dot in a folder's name is no extension). A
// folder's name is left as it is, for the save to fail on it.
QString WithTextExtension(const QString& path);

}  // namespace kvx
