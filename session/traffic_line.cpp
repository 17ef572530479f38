/*
 * Builds the text of one traffic event: a prefix chosen by its kind, the bytes as TrafficLogLine
 * writes them, then a suffix for some kinds.
 */
#include "session/traffic_line.h"

#include "link/traffic_log_line.h"
#include "session/line_account_text.h"

namespace kvx {
namespace {

QString Prefix(TrafficKind kind, const TrafficWords& words) {
  switch (kind) {
    case TrafficKind::kSent:
      return QStringLiteral("TX: ");
    case TrafficKind::kReceived:
      return QStringLiteral("RX: ");
    case TrafficKind::kEcho:
      return words.echo;
    case TrafficKind::kUnanswered:
      return words.unanswered;
    case TrafficKind::kNotSent:
      return words.not_sent;
    case TrafficKind::kRefused:
      return words.refused;
    case TrafficKind::kSetAside:
      return words.set_aside;
  }
  // Reached only by a value outside the enumerators; the bytes then stand without a prefix.
  return {};
}

}  // namespace

QString TrafficLineText(const TrafficEvent& event, const TrafficWords& words) {
  // The words may be translated; the bytes are plain ASCII.
  QString line = Prefix(event.kind, words) + QString::fromLatin1(TrafficLogLine(event.bytes));
  // The uint8_t code is formatted as a number, so 2 replaces %1 with "2".
  if (event.kind == TrafficKind::kRefused) line += words.refusal_code.arg(event.exception_code);
  // The account is optional: without one, the line ends after the bytes.
  if (event.kind == TrafficKind::kUnanswered && event.account) {
    line += QStringLiteral(" \u2014 ") + UnansweredNote(*event.account);
  }
  return line;
}

}  // namespace kvx
