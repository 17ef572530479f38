#pragma once

#include <QString>
#include <string>
#include <vector>

namespace kvx {

// What was written to a terminal, as the lines it rewrote in place: each
// piece that starts at the left edge (after a carriage return or a line
// feed) and that a clear to its end (ESC [K, ESC [J) follows, the escape
// sequences taken out. A status line that never wraps has every such piece
// narrower than the terminal.
inline std::vector<QString> RewrittenPieces(const std::string& written) {
  const QString text = QString::fromUtf8(written);
  std::vector<QString> pieces;
  QString piece;
  for (qsizetype n = 0; n < text.size(); ++n) {
    const QChar c = text[n];
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      piece.clear();
      continue;
    }
    if (c == QChar(0x1b) && n + 1 < text.size() && text[n + 1] == QLatin1Char('[')) {
      qsizetype end = n + 2;
      while (end < text.size() && (text[end].unicode() < 0x40 || text[end].unicode() > 0x7e)) ++end;
      if (end < text.size() && (text[end] == QLatin1Char('K') || text[end] == QLatin1Char('J')) && !piece.isEmpty()) {
        pieces.push_back(piece);
      }
      n = end;
      continue;
    }
    piece += c;
  }
  return pieces;
}

}  // namespace kvx
