#include "trafficlog/save_name.h"

#include <QFileInfo>

namespace kvx {

QString WithTextExtension(const QString& path) {
  const QFileInfo chosen(path);
  if (chosen.isDir() || !chosen.suffix().isEmpty()) return path;
  // "log." means no extension either: no second dot.
  return path.endsWith(QLatin1Char('.')) ? path + QStringLiteral("txt") : path + QStringLiteral(".txt");
}

}  // namespace kvx
