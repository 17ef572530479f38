#include "cli/output.h"

#include <QJsonDocument>
#include <cstdio>

namespace kvx {

void Output::Result(const QString& text, const QJsonObject& object) {
  if (progress_shown_) {
    std::fputs("\n", stdout);
    progress_shown_ = false;
  }
  const QByteArray line = json_ ? QJsonDocument(object).toJson(QJsonDocument::Compact) : text.toUtf8();
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void Output::Progress(const QString& text) {
  std::fputs(("\r" + text + "\x1b[K").toUtf8().constData(), stdout);
  std::fflush(stdout);
  progress_shown_ = true;
}

void Output::EndProgress() {
  if (!progress_shown_) return;
  std::fputs("\n", stdout);
  std::fflush(stdout);
  progress_shown_ = false;
}

}  // namespace kvx
