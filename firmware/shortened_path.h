#pragma once

#include <QFontMetrics>
#include <QString>

namespace kvx {

// The path as it fits the width: whole when it does; otherwise the file's
// name whole, after as much of its folder as fits, shortened in the middle
// ("/home/serwis/…/wersje/kvx-0.13.kvx"), as the name is what tells one
// firmware from another. A name too long for the width on its own is still
// whole, after "…/".
QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace kvx
