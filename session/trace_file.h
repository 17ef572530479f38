#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>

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

  // Writes the text and "\n", in UTF-8. False when it is not written: the
  // file is closed, or this write failed.
  bool WriteLine(const QString& text);

 signals:
  void WriteFailed(const QString& reason);

 private:
  QFile file_;
};

// The words of a trace's first line, in the language of whoever writes it:
// the ports ("port %1"), and what the trace was started by ("command: %1").
struct TraceHeadingWords {
  QString ports;
  QString command;
};

// The line a trace starts with, so that a file that runs add to tells when
// each began: "# ", the local date and time with its offset, the program and
// its version, the ports (left out when there is none) and the command:
// "# 2026-12-17T13:05:09.123+01:00 kvxctl 0.4, port /dev/ttyUSB0, command:
// read display --port /dev/ttyUSB0 --trace line.trace".
QString TraceHeading(const QDateTime& when, const QString& program, const QStringList& ports, const QString& command,
                     const TraceHeadingWords& words);

// Writes every traffic line of the session to the file, as long as both
// live: its time to the millisecond, then the label and a space when there
// is one (the port, when several sessions share the file), then the line as
// the traffic view writes it.
void TraceTraffic(Connection& session, TraceFile& file, const TrafficWords& words, const QString& label = {});

}  // namespace kvx
