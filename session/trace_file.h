#pragma once

#include <QFile>
#include <QObject>
#include <QString>

#include "session/traffic_line.h"

namespace kvx {

class Connection;

// A file that a recording of the line writes, one line at a time, each
// flushed as it is written so that another program can follow it. The first
// write that fails closes the file and is told once, by WriteFailed; nothing
// more is written.
class TraceFile : public QObject {
  Q_OBJECT

 public:
  // A new recording in the window replaces the file; kvxctl's runs add to it.
  enum class Start { kReplace, kAppend };

  // The name is used as it is given.
  explicit TraceFile(const QString& path);

  // False when the file cannot be opened; ErrorString says why.
  bool Open(Start start);
  QString ErrorString() const { return file_.errorString(); }
  QString Path() const { return file_.fileName(); }

  // Writes the text and "\n", in UTF-8.
  void WriteLine(const QString& text);

 signals:
  void WriteFailed(const QString& reason);

 private:
  QFile file_;
};

// Writes every traffic line of the session to the file, as long as both
// live: its time to the millisecond, then the label and a space when there
// is one (the port, when several sessions share the file), then the line as
// the traffic view writes it.
void TraceTraffic(Connection& session, TraceFile& file, const TrafficWords& words, const QString& label = {});

}  // namespace kvx
