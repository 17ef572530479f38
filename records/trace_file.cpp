#include "records/trace_file.h"

#include <QFileInfo>

#include "link/capture_format.h"

#include "locale/local_time.h"
#include "session/connection.h"
#include "session/qt_bytes.h"

namespace kvx {

namespace {

// The start of a file, as far as its kind shows.
Bytes StartOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray read = file.read(24);
  const std::span<const uint8_t> start = AsBytes(read);
  return Bytes(start.begin(), start.end());
}

}  // namespace

TraceFile::Format TraceFile::FormatOf(const QString& path) {
  if (path.endsWith(QLatin1String(".pcapng"), Qt::CaseInsensitive)) return Format::kPcapng;
  if (path.endsWith(QLatin1String(".pcap"), Qt::CaseInsensitive)) return Format::kPcap;
  return Format::kText;
}

TraceFile::TraceFile(const QString& path) : file_(path), format_(FormatOf(path)) {}

bool TraceFile::Open(Start start) {
  // Binary: every line ends in "\n" on every system. Unbuffered: a line is
  // on its way to the disk when WriteLine returns, and a full disk is told
  // by the write of that line.
  // A device or a pipe has no end to add to (Qt would warn that it cannot
  // seek there): it is written as it is.
  const QFileInfo named(file_.fileName());
  const bool appendable = start == Start::kAppend && (!named.exists() || named.isFile());
  empty_at_open_ = !appendable || !named.exists() || named.size() == 0;
  if (format_ != Format::kText && !empty_at_open_) {
    // A capture added to anything else would spoil both.
    const Bytes begins = StartOf(file_.fileName());
    not_a_capture_ = format_ == Format::kPcapng ? !IsPcapngFile(begins) : !IsPcapFileOf(begins, kLinkTypeModbus);
    if (not_a_capture_) return false;
  }
  return file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered |
                    (appendable ? QIODevice::Append : QIODevice::Truncate));
}

bool TraceFile::WriteHeading(const QString& heading) {
  switch (format_) {
    case Format::kText:
      return WriteLine(heading);
    case Format::kPcap:
      return !empty_at_open_ || Write(ToQByteArray(PcapFileHeader(kLinkTypeModbus)));
    case Format::kPcapng: {
      // Interfaces are added as their first frames come.
      interfaces_.clear();
      const QByteArray comment = heading.toUtf8();
      return Write(ToQByteArray(PcapngSectionHeader({}, std::string_view(comment.constData(), comment.size()))));
    }
  }
  return false;
}

bool TraceFile::WriteFrame(const LineFrame& frame, const QString& label) {
  const CapturedFrame& packet = frame.frame;
  if (format_ == Format::kPcapng) {
    const auto key = std::make_pair(label, packet.protocol);
    auto interface = interfaces_.find(key);
    if (interface == interfaces_.end()) {
      const QByteArray name = label.toUtf8();
      const uint32_t link_type = packet.protocol == FrameProtocol::kModbus ? kLinkTypeModbus : kLinkTypeBootloader;
      if (!Write(ToQByteArray(PcapngInterface(link_type, std::string_view(name.constData(), name.size())))))
        return false;
      interface = interfaces_.emplace(key, static_cast<uint32_t>(interfaces_.size())).first;
    }
    return Write(ToQByteArray(PcapngPacket(interface->second, frame.micros, packet.bytes, packet.direction)));
  }
  if (format_ == Format::kPcap && packet.protocol == FrameProtocol::kModbus) {
    return Write(ToQByteArray(PcapRecord(frame.micros, packet.bytes)));
  }
  return false;
}

bool TraceFile::WriteLine(const QString& text) { return Write((text + QLatin1Char('\n')).toUtf8()); }

bool TraceFile::Write(const QByteArray& bytes) {
  if (!file_.isOpen()) return false;
  if (file_.write(bytes) == bytes.size() && file_.flush()) return true;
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
  if (file.format() != TraceFile::Format::kText) {
    QObject::connect(&session, &Connection::Frame, &file,
                     [&file, label](const LineFrame& frame) { file.WriteFrame(frame, label); });
    return;
  }
  const QString before = label.isEmpty() ? QString() : label + QLatin1Char(' ');
  QObject::connect(&session, &Connection::Traffic, &file, [&file, words, before](const TrafficEvent& event) {
    file.WriteLine(LineTimeText(event.time) + before + TrafficLineText(event, words));
  });
}

}  // namespace kvx
