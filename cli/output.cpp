#include "cli/output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define KVX_STDERR_IS_TERMINAL (_isatty(_fileno(stderr)) != 0)
#else
#include <unistd.h>
#define KVX_STDERR_IS_TERMINAL (isatty(fileno(stderr)) != 0)
#endif

namespace kvx {
namespace {

void WriteLine(std::FILE* to, const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), to);
  std::fputc('\n', to);
  std::fflush(to);
}

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

Output::Output(bool json) : json_(json), stderr_is_terminal_(KVX_STDERR_IS_TERMINAL), progress_(stderr_is_terminal_) {}

void Output::Result(const QString& text, const QJsonObject& object) {
  ClearProgress();
  WriteLine(stdout, json_ ? Compact(object) : text.toUtf8());
}

void Output::Progress(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  if (json_ || !stderr_is_terminal_) {
    ProgressLine(text, object);
    return;
  }
  std::fputs(("\r" + text + "\x1b[K").toUtf8().constData(), stderr);
  std::fflush(stderr);
  progress_shown_ = true;
}

void Output::ProgressLine(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  ClearProgress();
  WriteLine(stderr, json_ ? Compact(object) : text.toUtf8());
}

void Output::EndProgress() {
  if (!progress_shown_) return;
  std::fputc('\n', stderr);
  std::fflush(stderr);
  progress_shown_ = false;
}

void Output::ClearProgress() {
  if (!progress_shown_) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  progress_shown_ = false;
}

void Output::Failure(const CliFailure& failure) {
  ClearProgress();
  if (json_) {
    QJsonObject object{{"error", failure.error()}, {"message", failure.message()}, {"exit_code", failure.code()}};
    if (!failure.port().isEmpty()) object.insert("port", failure.port());
    if (!failure.hint().isEmpty()) object.insert("hint", QJsonArray::fromStringList(failure.hint()));
    WriteLine(stderr, Compact(object));
    return;
  }
  WriteLine(stderr, ("kvxctl: " + failure.message()).toUtf8());
  for (const QString& line : failure.hint()) WriteLine(stderr, ("kvxctl: " + failure.port() + ": " + line).toUtf8());
}

}  // namespace kvx
