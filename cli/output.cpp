#include "cli/output.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kvx {
namespace {

// A line in one write, so that lines of several writers never mix.
void WriteLine(QIODevice* to, const QByteArray& line) { to->write(line + '\n'); }

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

}  // namespace

Output::Output(bool json, const CliStreams& streams)
    : json_(json), streams_(streams), stderr_is_terminal_(streams.err_is_terminal), progress_(stderr_is_terminal_) {}

void Output::Result(const QString& text, const QJsonObject& object) {
  ClearProgress();
  WriteLine(streams_.out, json_ ? Compact(object) : text.toUtf8());
}

void Output::Text(const QString& text) const { streams_.out->write(text.toUtf8()); }

void Output::Remark(const QString& text) {
  ClearProgress();
  WriteLine(streams_.err, ("kvxctl: " + text).toUtf8());
}

void Output::Progress(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  if (json_ || !stderr_is_terminal_) {
    ProgressLine(text, object);
    return;
  }
  streams_.err->write(("\r" + text + "\x1b[K").toUtf8());
  progress_shown_ = true;
}

void Output::ProgressLine(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  ClearProgress();
  WriteLine(streams_.err, json_ ? Compact(object) : text.toUtf8());
}

void Output::EndProgress() {
  if (!progress_shown_) return;
  streams_.err->write("\n");
  progress_shown_ = false;
}

void Output::ClearProgress() {
  if (!progress_shown_) return;
  streams_.err->write("\r\x1b[K");
  progress_shown_ = false;
}

void Output::Failure(const CliFailure& failure) {
  ClearProgress();
  if (json_) {
    QJsonObject object{{"error", failure.error()}, {"message", failure.message()}, {"exit_code", failure.code()}};
    if (!failure.port().isEmpty()) object.insert("port", failure.port());
    if (!failure.hint().isEmpty()) object.insert("hint", QJsonArray::fromStringList(failure.hint()));
    WriteLine(streams_.err, Compact(object));
    return;
  }
  WriteLine(streams_.err, ("kvxctl: " + failure.message()).toUtf8());
  for (const QString& line : failure.hint()) {
    WriteLine(streams_.err, ("kvxctl: " + failure.port() + ": " + line).toUtf8());
  }
}

}  // namespace kvx
