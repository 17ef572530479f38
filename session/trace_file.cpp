#include "session/trace_file.h"

#include <QFileInfo>

#include "session/connection.h"
#include "session/local_time.h"

namespace kvx {

TraceFile::TraceFile(const QString& path) : file_(path) {}

bool TraceFile::Open(Start start) {
  // Binary: every line ends in "\n" on every system. Unbuffered: a line is
  // on its way to the disk when WriteLine returns, and a full disk is told
  // by the write of that line.
  // A device or a pipe has no end to add to (Qt would warn that it cannot
  // seek there): it is written as it is.
  const QFileInfo named(file_.fileName());
  const bool appendable = start == Start::kAppend && (!named.exists() || named.isFile());
  return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered |
                    (appendable ? QIODevice::Append : QIODevice::Truncate));
}

bool TraceFile::WriteLine(const QString& text) {
  if (!file_.isOpen()) return false;
  const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
  if (file_.write(line) == line.size() && file_.flush()) return true;
  const QString reason = file_.errorString();
  file_.close();
  emit WriteFailed(reason);
  return false;
}

QString TraceHeading(const QDateTime& when, const QString& program, const QStringList& ports, const QString& command,
                     const TraceHeadingWords& words) {
  QStringList parts{QStringLiteral("# ") + IsoTimeWithOffset(when) + QLatin1Char(' ') + program};
  if (!ports.isEmpty()) parts << words.ports.arg(ports.join(QLatin1Char(' ')));
  parts << words.command.arg(command);
  return parts.join(QStringLiteral(", "));
}

void TraceTraffic(Connection& session, TraceFile& file, const TrafficWords& words, const QString& label) {
  const QString before = label.isEmpty() ? QString() : label + QLatin1Char(' ');
  QObject::connect(&session, &Connection::Traffic, &file, [&file, words, before](const TrafficEvent& event) {
    file.WriteLine(LineTimeText(event.time) + before + TrafficLineText(event, words));
  });
}

}  // namespace kvx
