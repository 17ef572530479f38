#include "session/traffic_line.h"

#include "link/traffic_log_line.h"
#include "session/session.h"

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
  }
  return {};
}

}  // namespace

QString TrafficLineText(const TrafficEvent& event, const TrafficWords& words) {
  // The words may be translated; the bytes are plain ASCII.
  QString line = Prefix(event.kind, words) + QString::fromLatin1(TrafficLogLine(event.bytes));
  if (event.kind == TrafficKind::kRefused) line += words.refusal_code.arg(event.exception_code);
  return line;
}

void FollowTraffic(Session& session, QObject* context, const std::function<void(const TrafficEvent&)>& take) {
  const auto follow = [take](TrafficKind kind) {
    return [take, kind](const Bytes& bytes) { take(TrafficEvent{kind, bytes, 0, QTime::currentTime()}); };
  };
  QObject::connect(&session, &Session::FrameSent, context, follow(TrafficKind::kSent));
  QObject::connect(&session, &Session::BytesReceived, context, follow(TrafficKind::kReceived));
  QObject::connect(&session, &Session::EchoReceived, context, follow(TrafficKind::kEcho));
  QObject::connect(&session, &Session::NotSent, context, follow(TrafficKind::kNotSent));
  QObject::connect(
      &session, &Session::Unanswered, context,
      [unanswered = follow(TrafficKind::kUnanswered)](const Bytes& request, bool) { unanswered(request); });
  QObject::connect(&session, &Session::RequestRefused, context, [take](const Bytes& request, uint8_t exception_code) {
    take(TrafficEvent{TrafficKind::kRefused, request, exception_code, QTime::currentTime()});
  });
}

}  // namespace kvx
