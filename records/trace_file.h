#pragma once

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <utility>

#include "session/traffic_line.h"

namespace kvx {

class Connection;

// A file that a recording of the line writes, each line or packet flushed
// as it is written so that another program can follow it. The first write
// that fails closes the file and is told once, by WriteFailed; nothing more
// is written.
//
// A name ending in ".pcapng" or ".pcap" (in any case) asks for a capture
// that packet analysers open, one packet per frame (Connection::Frame):
// Modbus frames on link type 147, the bootloader's on 148. A pcapng holds
// both, each packet with its direction, and starts each recording with a
// section whose comment is the heading; a pcap has room for one link type
// and no comment: it holds the Modbus frames alone.
class TraceFile : public QObject {
  Q_OBJECT

 public:
  // A new recording in the window replaces the file; kvxctl's runs add to it.
  enum class Start { kReplace, kAppend };
  enum class Format { kText, kPcap, kPcapng };

  static Format FormatOf(const QString& path);

  // The name is used as it is given.
  explicit TraceFile(const QString& path);

  // False when the file cannot be opened, ErrorString saying why, or when a
  // capture would be added to a file that is not one of its kind
  // (NotACapture): that file is left as it was.
  bool Open(Start start);
  QString ErrorString() const { return file_.errorString(); }
  bool NotACapture() const { return not_a_capture_; }
  QString Path() const { return file_.fileName(); }
  Format format() const { return format_; }

  // Starts the recording with its heading (TraceHeading): a text's first
  // line, a pcapng's new section, a new pcap's header (without the heading).
  // False when it is not written.
  bool WriteHeading(const QString& heading);
  // A text trace: writes the text and "\n", in UTF-8. False when it is not
  // written: the file is closed, or this write failed.
  bool WriteLine(const QString& text);
  // A capture: writes the frame as one packet; a pcap leaves the
  // bootloader's out. In a pcapng each port (label) has an interface of its
  // own for each protocol, named after it.
  bool WriteFrame(const LineFrame& frame, const QString& label = {});

 signals:
  void WriteFailed(const QString& reason);

 private:
  bool Write(const QByteArray& bytes);

  QFile file_;
  Format format_;
  bool not_a_capture_ = false;
  // Nothing was in the file when it opened: a pcap's header is due.
  bool empty_at_open_ = true;
  // A pcapng section's interfaces so far, by port and protocol.
  std::map<std::pair<QString, FrameProtocol>, uint32_t> interfaces_;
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
// the traffic view writes it. A capture gets every frame instead.
void TraceTraffic(Connection& session, TraceFile& file, const TrafficWords& words, const QString& label = {});

}  // namespace kvx
