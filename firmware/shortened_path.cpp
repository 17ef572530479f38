/*
 * Fits a path to a pixel width by measuring it in the given font and eliding the folder part
 * alone.
 */
#include "firmware/shortened_path.h"

#include <QFileInfo>

namespace kvx {

QString ShortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const QString name = QFileInfo(path).fileName();
  const QString folder = path.left(path.size() - name.size());
  if (folder.isEmpty()) return path;
  const QString least = QStringLiteral("…") + folder.right(1);
  // At width 200 a name 120 wide leaves the folder 80; a name wider than the width makes this
  // negative.
  const int room = width - metrics.horizontalAdvance(name);
  if (room <= metrics.horizontalAdvance(least)) return least + name;
  return metrics.elidedText(folder, Qt::ElideMiddle, room) + name;
}

}  // namespace kvx
