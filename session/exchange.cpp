#include "session/exchange.h"

#include <QTime>
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "link/crc16.h"
#include "session/guarded.h"
#include "session/qt_bytes.h"
#include "session/session_line.h"

namespace kvx {

Exchange::Exchange(SessionLine& line, ExceptionSink& failures, const Timings& timings)
    : line_(line), failures_(failures), answer_time_(timings.answer_time) {
  answer_timer_.setTimerType(Qt::PreciseTimer);
  answer_timer_.setSingleShot(true);
  connect(&answer_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AnswerTimeUp(); }));
}

void Exchange::Report(TrafficKind kind, const Bytes& bytes, uint8_t exception_code) {
  emit Traffic(TrafficEvent{kind, bytes, exception_code, QTime::currentTime()});
}

namespace {

int64_t MicrosNow() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The answer's frame as it came: its CRC matched, so the CRC computed again
// is the one received.
Bytes FrameOf(uint8_t address, const Response& response) {
  Bytes frame;
  frame.reserve(response.data.size() + 4);
  frame.push_back(address);
  frame.push_back(response.function_code);
  frame.insert(frame.end(), response.data.begin(), response.data.end());
  AppendCrc(frame);
  return frame;
}

}  // namespace

void Exchange::Capture(const std::vector<CapturedFrame>& packets) {
  const int64_t now = MicrosNow();
  for (const CapturedFrame& packet : packets) {
    emit Frame(LineFrame{packet, packet.direction == CaptureDirection::kReceived ? received_micros_ : now});
  }
}

// The caller of Send connects to its reply only once Send returns: what the
// reply says meanwhile is said once control is back in the event loop.
void Exchange::Tell(UnitReply* reply, const std::function<void()>& tell) {
  if (reply == sending_) {
    QMetaObject::invokeMethod(reply, tell, Qt::QueuedConnection);
  } else {
    tell();
  }
}

void Exchange::End(UnitReply* reply, ReplyEnd end, const UnitAnswer& answer) {
  if (reply->End(end, answer)) Tell(reply, [reply] { reply->Tell(); });
}

// The request never reached the unit, for a reason the reply tells.
void Exchange::Fail(UnitReply* reply, ReplyError error, const QString& message) {
  if (reply->Fail(error, message)) Tell(reply, [reply] { reply->Tell(); });
  reply->deleteLater();
}

void Exchange::Drop() {
  Capture(capture_.Flush());
  std::deque<Request> unsent;
  unsent.swap(queue_);
  std::optional<Request> on_line = std::exchange(answerable_, std::nullopt);
  answer_timer_.stop();
  if (on_line) {
    End(on_line->reply, ReplyEnd::kLineLost);
    on_line->reply->deleteLater();
  }
  // Those that never went out are told, so that no click vanishes unseen.
  for (const Request& request : unsent) {
    Report(TrafficKind::kNotSent, request.frame);
    End(request.reply, ReplyEnd::kLineLost);
    request.reply->deleteLater();
  }
}

void Exchange::ForgetHeld() {
  Capture(capture_.Flush());
  receiver_.Reset();
  echo_filter_.Reset();
  statistics_ = LineStatistics();
}

UnitReply* Exchange::Send(const UnitRequest& request, const Judging& judging, bool by_holder) {
  const RequestKind kind = request.address().IsBroadcast() ? RequestKind::kBroadcast : judging.kind;
  auto* reply = new UnitReply(request, kind, this);
  const Request queued{request,
                       request.Frame(),
                       kind,
                       judging.answer_time.value_or(answer_time_),
                       std::max(1, judging.attempts.value_or(attempts_)),
                       reply};
  sending_ = reply;
  if (leased_ && !by_holder) {
    // Nothing but the update may reach a unit in its bootloader.
    Report(TrafficKind::kNotSent, queued.frame);
    Fail(reply, ReplyError::kLineTaken, QStringLiteral("the line is taken by a firmware update"));
  } else {
    queue_.push_back(queued);
    SendWaiting();
  }
  sending_ = nullptr;
  return reply;
}

void Exchange::SendWaiting() {
  // While connecting the requests wait for the line.
  if (line_.State() == ConnectionState::kOpening) return;
  while (!answer_timer_.isActive() && !queue_.empty()) {
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    attempts_left_ = request.attempts;
    // A port that refuses one write likely refuses the next: the rest waits.
    if (!Write(request)) break;
  }
  line_.CloseWhenDone();
}

// False when the port refused the frame: its reply has ended with the
// port's message, and the failure is reported once.
bool Exchange::Write(const Request& request) {
  try {
    WriteFrame(request);
    return true;
  } catch (const std::exception& e) {
    Fail(request.reply, ReplyError::kPortFailed, QString::fromUtf8(e.what()));
    ReportTo(failures_, std::current_exception());
    return false;
  }
}

void Exchange::WriteFrame(const Request& request) {
  // Whatever was held belongs to an older answer.
  receiver_.Reset();
  if (answerable_ && answerable_->reply != request.reply) answerable_->reply->deleteLater();
  answerable_.reset();
  answerable_given_up_ = false;
  // Expected before the write: an answer may be announced while it runs.
  echo_filter_.Expect(request.frame);
  line_.Write(request.frame);
  Capture(capture_.Sent(request.frame, FrameProtocol::kModbus));
  answer_clock_.start();
  statistics_.Sent();
  Report(TrafficKind::kSent, request.frame);
  // Lost while it was written: the loss has ended every reply but this one.
  if (!line_.PortOpen()) {
    End(request.reply, ReplyEnd::kLineLost);
    request.reply->deleteLater();
    return;
  }
  // Nobody answers a broadcast, nor a unit that restarts: the line is free.
  const bool no_answer = request.kind == RequestKind::kBroadcast || request.kind == RequestKind::kRestart;
  UnitReply* reply = request.reply;
  Tell(reply, [reply, no_answer] {
    emit reply->Written();
    if (!no_answer) return;
    if (reply->End(ReplyEnd::kUnanswered)) reply->Tell();
    reply->deleteLater();
  });
  if (no_answer) return;
  answerable_ = request;
  answer_timer_.start(request.answer_time);
}

void Exchange::SendFrame(std::span<const uint8_t> frame) {
  echo_filter_.Expect(frame);
  line_.Write(frame);
  Capture(capture_.Sent(frame, FrameProtocol::kBootloader));
  Report(TrafficKind::kSent, Bytes(frame.begin(), frame.end()));
}

void Exchange::Receive(const QByteArray& received) {
  const std::span<const uint8_t> bytes = AsBytes(received);
  EchoFilter::Split split = echo_filter_.Take(bytes);
  // The line's first echo, come in pieces: the ones already taken were no
  // answer's start.
  if (split.recalled > 0) receiver_.Reset();
  if (!split.echo.empty()) {
    statistics_.Echo();
    Report(TrafficKind::kEcho, split.echo);
  }
  // All of it echo, or held until it shows whether it is.
  if (split.rest.empty() && !bytes.empty()) return;
  Take(split.rest);
}

// What is left of one receive event once the echo is off: the bootloader's
// "!" after a block's echo in the same read is still a "!" alone.
void Exchange::Take(const Bytes& chunk) {
  receiver_.Append(chunk);
  received_micros_ = MicrosNow();
  Capture(capture_.Received(chunk));
  Report(TrafficKind::kReceived, receiver_.RxBuffer());
  const uint64_t failing_before = receiver_.FramesFailingCrc();
  TakeAnswers();
  for (uint64_t n = failing_before; n < receiver_.FramesFailingCrc(); ++n) statistics_.BadCrc();
  // Handed on once logged: the block that a "!" lets out comes after it in
  // the log and the capture, as on the line.
  emit Chunk(chunk);
}

void Exchange::TakeAnswers() {
  // One chunk may bring more than one frame; what does not answer the
  // request (another unit's, a stray late one) is dropped.
  const uint8_t address = answerable_ ? answerable_->request.address().value() : unit_address_.value();
  while (std::optional<Response> response = receiver_.ParseResponse(address)) {
    Capture(capture_.Answer(FrameOf(address, *response)));
    if (!answerable_) continue;
    const UnitAnswer answer = Decode(answerable_->request, *response);
    if (std::holds_alternative<NotAnAnswer>(answer)) continue;
    const Request request = *std::exchange(answerable_, std::nullopt);
    const bool late = std::exchange(answerable_given_up_, false);
    answer_timer_.stop();
    // A scan's answer comes from whichever unit is there, not the one
    // talked to: it shows nothing of that one, nor that it answers.
    const bool probe = request.kind == RequestKind::kProbe;
    if (!probe) Watch(answer_watch_.Answered());
    const auto took =
        std::chrono::duration_cast<LineStatistics::Duration>(std::chrono::nanoseconds(answer_clock_.nsecsElapsed()));
    if (const auto* refused = std::get_if<Refused>(&answer)) {
      statistics_.Refused(refused->exception_code, took);
      Report(TrafficKind::kRefused, request.frame, refused->exception_code);
    } else {
      statistics_.Answered(took);
    }
    if (!late) {
      End(request.reply, std::holds_alternative<Refused>(answer) ? ReplyEnd::kRefused : ReplyEnd::kAnswered, answer);
    } else if (!probe) {
      emit AnsweredLate(request.request, answer);
    }
    request.reply->deleteLater();
    SendWaiting();
    return;
  }
}

void Exchange::AnswerTimeUp() {
  // Bytes held as a possible echo are the answer when nothing followed
  // them: one that is a prefix of its request is still taken, late.
  if (const Bytes held = echo_filter_.Release(); !held.empty()) {
    Take(held);
    // Answered: nothing to match any more, or the next request is out.
    if (!answerable_ || answer_timer_.isActive()) return;
  }
  if (!answerable_) return;
  const Request request = *answerable_;
  const bool given_up = --attempts_left_ <= 0;
  Watch(answer_watch_.Unanswered(request.kind));
  statistics_.Unanswered(!receiver_.RxBuffer().empty());
  Report(TrafficKind::kUnanswered, request.frame);
  if (!given_up && line_.PortOpen()) {
    if (!Write(request)) line_.CloseWhenDone();
    return;
  }
  // The request stays answerable until the next one goes out.
  answerable_given_up_ = true;
  End(request.reply, ReplyEnd::kUnanswered);
  SendWaiting();
}

void Exchange::Watch(const AnswerWatch::Finding& finding) {
  if (finding.silent) emit SilenceChanged(*finding.silent);
}

}  // namespace kvx
