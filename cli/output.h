#pragma once

#include <QIODevice>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "cli/cli_failure.h"

namespace kvx {

// Where a run writes: its standard output and standard error (a program's
// own, or buffers that a test reads), whether standard error is a terminal,
// and how many columns that terminal has now (none or 0: unknown).
struct CliStreams {
  QIODevice* out = nullptr;
  QIODevice* err = nullptr;
  bool err_is_terminal = false;
  std::function<int()> err_columns;
};

// Where a run speaks: results on standard output, one line each, as text or
// as one JSON object; progress and failures on standard error. Progress only
// shows on a terminal, or when asked for.
class Output {
 public:
  Output(bool json, const CliStreams& streams);
  bool json() const { return json_; }

  void ShowProgress(bool asked) { progress_ = asked || stderr_is_terminal_; }
  bool progress() const { return progress_; }
  // Whether a progress step replaces the one before it on its line.
  bool progress_replaces_line() const { return progress_ && !json_ && stderr_is_terminal_; }

  void Result(const QString& text, const QJsonObject& object);
  // Text as it is on standard output: --help, --version.
  void Text(const QString& text) const;
  // A remark on standard error that is neither progress nor a failure, as
  // "kvxctl: " and its line.
  void Remark(const QString& text);
  // A remark that a script may look for too: under --json one object
  // {"notice": code, "message": text}, else as Remark.
  void Notice(const char* code, const QString& text);
  // A progress step: on a terminal the text replaces the lines before it,
  // cut to the terminal's width so that it never wraps; elsewhere it is a
  // line of its own, as is every JSON step.
  void Progress(const QString& text, const QJsonObject& object);
  // On a terminal, lines that replace those before them, each cut to the
  // width.
  void ProgressLines(const QStringList& lines);
  // The characters a line of progress may hold on the terminal: one less
  // than its width, so that the cursor never waits at its edge.
  int ProgressWidth() const;
  // A progress step that stays on its line (units side by side).
  void ProgressLine(const QString& text, const QJsonObject& object);
  // Ends a replaced line, leaving it shown.
  void EndProgress();
  // The failure's message, its hint lines (each naming its port), or one
  // JSON object {"error", "message", "exit_code", "port", "hint"}, and for
  // a request left unanswered "cause" and "counts".
  void Failure(const CliFailure& failure);

 private:
  void ClearProgress();

  bool json_;
  CliStreams streams_;
  bool stderr_is_terminal_;
  bool progress_;
  std::function<int()> columns_;
  int lines_shown_ = 0;  // of progress that the next step replaces
  QStringList shown_;    // ... and what they say
};

}  // namespace kvx
