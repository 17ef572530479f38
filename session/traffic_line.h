#pragma once

#include <QObject>
#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

#include "link/bytes.h"
#include "link/capture_cutter.h"
#include "session/line_account.h"

namespace kvx {

// What a line of the traffic view says: a frame sent (TX), a receive
// buffer (RX), the adapter's echo, a request left unanswered, one that never
// went out, one the unit refused, or bytes a fresh connection heard before
// its first request and set aside.
enum class TrafficKind { kSent, kReceived, kEcho, kUnanswered, kNotSent, kRefused, kSetAside };

// One event of the line, as the session reports it (Session::Traffic), and
// when it came.
struct TrafficEvent {
  TrafficKind kind;
  Bytes bytes;
  uint8_t exception_code = 0;  // of a refusal
  QTime time;
  // Of an unanswered attempt: what the line did while it waited.
  std::optional<LineAccount> account = std::nullopt;
};

// One packet of a capture of the line (Connection::Frame), and when it went
// out or its last byte came in: microseconds since 1970-01-01 UTC.
struct LineFrame {
  CapturedFrame frame;
  int64_t micros;
};

// The words in front of the bytes, in the language of whoever shows the
// line: the window and kvxctl each translate their own. refusal_code holds
// %1 for the exception code.
struct TrafficWords {
  QString echo;
  QString unanswered;
  QString not_sent;
  QString refused;
  QString refusal_code;
  QString set_aside;
};

// The one way a traffic line is written, in the view and in a trace file:
// "TX: 01,03,00,01,00,01,D5,CA,", "ODMOWA: 01,03,... (wyjątek 2)"; an
// unanswered attempt ends with what the line did meanwhile
// ("— złe CRC: 1", UnansweredNote).
QString TrafficLineText(const TrafficEvent& event, const TrafficWords& words);

// The time in front of a line: "12:34:56.789 ". Every time text is as long
// as its format, so that the view can take it off again.
inline constexpr char kLineTimeFormat[] = "hh:mm:ss.zzz ";
inline constexpr int kLineTimeLength = sizeof kLineTimeFormat - 1;
inline QString LineTimeText(QTime time) { return time.toString(QLatin1String(kLineTimeFormat)); }

}  // namespace kvx
