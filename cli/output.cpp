#include "cli/output.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

namespace kvx {
namespace {

// A line in one write, so that lines of several writers never mix.
void WriteLine(QIODevice* to, const QByteArray& line) { to->write(line + '\n'); }

QByteArray Compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// A terminal whose width is not known is taken as the usual 80 columns.
constexpr int kUsualColumns = 80;

// The cursor up that many lines, to the first of a block shown.
QByteArray Up(int lines) { return lines > 0 ? "\x1b[" + QByteArray::number(lines) + 'A' : QByteArray(); }

QString CutTo(const QString& line, int width) {
  if (line.size() <= width) return line;
  return line.left(std::max(width - 1, 0)) + QChar(0x2026);
}

}  // namespace

Output::Output(bool json, const CliStreams& streams)
    : json_(json),
      streams_(streams),
      stderr_is_terminal_(streams.err_is_terminal),
      progress_(stderr_is_terminal_),
      columns_(streams.err_columns) {}

void Output::Result(const QString& text, const QJsonObject& object) {
  ClearProgress();
  WriteLine(streams_.out, json_ ? Compact(object) : text.toUtf8());
}

void Output::Text(const QString& text) const { streams_.out->write(text.toUtf8()); }

void Output::Remark(const QString& text) {
  ClearProgress();
  WriteLine(streams_.err, ("kvxctl: " + text).toUtf8());
}

void Output::Notice(const char* code, const QString& text) {
  if (!json_) {
    Remark(text);
    return;
  }
  ClearProgress();
  WriteLine(streams_.err, Compact({{"notice", QString::fromLatin1(code)}, {"message", text}}));
}

void Output::Progress(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  if (json_ || !stderr_is_terminal_) {
    ProgressLine(text, object);
    return;
  }
  ProgressLines({text});
}

int Output::ProgressWidth() const {
  const int columns = columns_ ? columns_() : 0;
  return (columns > 0 ? columns : kUsualColumns) - 1;
}

void Output::ProgressLines(const QStringList& lines) {
  if (!progress_replaces_line() || lines.isEmpty()) return;
  // Shown as it is already.
  if (lines_shown_ > 0 && lines == shown_) return;
  shown_ = lines;
  // From the start of the first line shown; each line is cleared to its
  // end, and what a longer block left below the last is cleared too.
  QByteArray bytes = Up(lines_shown_ - 1);
  const int width = ProgressWidth();
  for (qsizetype n = 0; n < lines.size(); ++n) {
    bytes += "\r" + CutTo(lines[n], width).toUtf8();
    const bool last = n + 1 == lines.size();
    bytes += !last ? "\x1b[K\n" : lines_shown_ > lines.size() ? "\x1b[J" : "\x1b[K";
  }
  streams_.err->write(bytes);
  lines_shown_ = static_cast<int>(lines.size());
}

void Output::ProgressLine(const QString& text, const QJsonObject& object) {
  if (!progress_) return;
  ClearProgress();
  WriteLine(streams_.err, json_ ? Compact(object) : text.toUtf8());
}

void Output::EndProgress() {
  if (lines_shown_ == 0) return;
  streams_.err->write("\n");
  lines_shown_ = 0;
}

void Output::ClearProgress() {
  if (lines_shown_ == 0) return;
  streams_.err->write(lines_shown_ > 1 ? Up(lines_shown_ - 1) + "\r\x1b[J" : QByteArray("\r\x1b[K"));
  lines_shown_ = 0;
}

void Output::Failure(const CliFailure& failure) {
  ClearProgress();
  if (json_) {
    QJsonObject object{{"error", failure.error()}, {"message", failure.message()}, {"exit_code", failure.code()}};
    if (!failure.port().isEmpty()) object.insert("port", failure.port());
    if (!failure.hint().isEmpty()) object.insert("hint", QJsonArray::fromStringList(failure.hint()));
    if (!failure.cause().isEmpty()) {
      object.insert("cause", failure.cause());
      object.insert("counts", failure.counts());
    }
    WriteLine(streams_.err, Compact(object));
    return;
  }
  WriteLine(streams_.err, ("kvxctl: " + failure.message()).toUtf8());
  for (const QString& line : failure.hint()) {
    WriteLine(streams_.err, ("kvxctl: " + failure.port() + ": " + line).toUtf8());
  }
}

}  // namespace kvx
