#include "session/exchange.h"

#include <QTime>
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <utility>

#include "link/crc16.h"
#include "link/response_search.h"
#include "session/guarded.h"
#include "session/qt_bytes.h"
#include "session/session_line.h"

namespace kvx {

Exchange::Exchange(SessionLine& line, ExceptionSink& failures, const Timings& timings)
    : line_(line), failures_(failures), timings_(timings), answer_time_(timings.answer_time) {
  answer_timer_.setTimerType(Qt::PreciseTimer);
  answer_timer_.setSingleShot(true);
  connect(&answer_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AnswerTimeUp(); }));
  guard_timer_.setTimerType(Qt::PreciseTimer);
  guard_timer_.setSingleShot(true);
  connect(&guard_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { GuardOver(); }));
}

void Exchange::Report(TrafficKind kind, const Bytes& bytes, uint8_t exception_code) {
  emit Traffic(TrafficEvent{kind, bytes, exception_code, QTime::currentTime()});
}

namespace {

// A line that never goes quiet holds the next request this many quiet times
// at most.
constexpr int kGuardBoundInQuiets = 3;
// Of the bytes an attempt brought, the latest this many are looked through
// for other units' frames: more than the longest frame, and bounded however
// noisy the line.
constexpr size_t kHeardBytes = 512;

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
  RecordHeard();
  StopGuard();
  retry_due_ = false;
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
  StopGuard();
  statistics_ = LineStatistics();
  attempt_ = {};
  heard_.clear();
  if (line_.PortOpen()) ListenFirst();
}

void Exchange::ListenFirst() {
  if (timings_.first_quiet.count() <= 0) return;
  StartGuard(Guard::kFirstQuiet, timings_.first_quiet, unit_address_);
  guard_bound_ = kGuardBoundInQuiets * timings_.late_answer_guard;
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
  while (!answer_timer_.isActive() && !retry_due_ && !queue_.empty()) {
    if (HeldByGuard(queue_.front())) break;
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    // A port that refuses one write likely refuses the next: the rest waits.
    if (!Write(request)) break;
  }
  line_.CloseWhenDone();
}

// A request to another address cannot take the late answer waited out:
// the receiver only takes frames from the address asked. The guard goes on
// for the next request to the address it waits for.
bool Exchange::HeldByGuard(const Request& next) const {
  switch (guard_) {
    case Guard::kNone:
      return false;
    case Guard::kLateAnswer:
      return next.request.address() == guarded_address_;
    case Guard::kFirstQuiet:
      return true;
  }
  return true;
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
  RecordHeard();
  receiver_.Reset();
  if (answerable_ && answerable_->reply != request.reply) answerable_->reply->deleteLater();
  answerable_.reset();
  attempt_ = {};
  // Nobody answers a broadcast, nor a unit that restarts: the line is free.
  const bool no_answer = request.kind == RequestKind::kBroadcast || request.kind == RequestKind::kRestart;
  // What the line does while the frame is written is on its account
  // already; an answer announced meanwhile is taken once it is out.
  if (!no_answer) {
    answerable_ = request;
    ++answerable_->written;
  }
  echo_filter_.Expect(request.frame);
  answer_clock_.start();
  writing_ = true;
  try {
    line_.Write(request.frame);
  } catch (...) {
    writing_ = false;
    answerable_.reset();
    throw;
  }
  writing_ = false;
  Record({.written = 1});
  Capture(capture_.Sent(request.frame, FrameProtocol::kModbus));
  Report(TrafficKind::kSent, request.frame);
  // Lost while it was written: the loss has ended every reply but this one.
  if (!line_.PortOpen()) {
    answerable_.reset();
    End(request.reply, ReplyEnd::kLineLost);
    request.reply->deleteLater();
    return;
  }
  UnitReply* reply = request.reply;
  Tell(reply, [reply, no_answer] {
    emit reply->Written();
    if (!no_answer) return;
    if (reply->End(ReplyEnd::kUnanswered)) reply->Tell();
    reply->deleteLater();
  });
  if (no_answer) return;
  answer_timer_.start(request.answer_time);
  if (!receiver_.RxBuffer().empty()) TakeAnswers();
}

bool Exchange::SendFrame(std::span<const uint8_t> frame) {
  echo_filter_.Expect(frame);
  try {
    line_.Write(frame);
  } catch (...) {
    // Refused by a line lost while it ran: the loss is its report.
    if (line_.State() == ConnectionState::kOpen) ReportTo(failures_, std::current_exception());
    return false;
  }
  Capture(capture_.Sent(frame, FrameProtocol::kBootloader));
  Report(TrafficKind::kSent, Bytes(frame.begin(), frame.end()));
  return true;
}

void Exchange::Receive(const QByteArray& received) {
  const std::span<const uint8_t> bytes = AsBytes(received);
  EchoFilter::Split split = echo_filter_.Take(bytes);
  // The line's first echo, come in pieces: the ones already taken were no
  // answer's start.
  if (split.recalled > 0) receiver_.Reset();
  if (!split.echo.empty()) {
    Record({.echoes = 1});
    Report(TrafficKind::kEcho, split.echo);
  }
  // All of it echo, or held until it shows whether it is.
  if (split.rest.empty() && !bytes.empty()) return;
  Take(split.rest);
}

// What is left of one receive event once the echo is off: the bootloader's
// "!" after a block's echo in the same read is still a "!" alone.
void Exchange::Take(const Bytes& chunk) {
  if (guard_ == Guard::kFirstQuiet) {
    // Nothing asked yet: it answers nobody here.
    Capture(capture_.Received(chunk));
    Report(TrafficKind::kSetAside, chunk);
    Record({.set_aside = chunk.size()});
    StillNotQuiet();
    emit Chunk(chunk);
    return;
  }
  receiver_.Append(chunk);
  received_micros_ = MicrosNow();
  Capture(capture_.Received(chunk));
  Report(TrafficKind::kReceived, receiver_.RxBuffer());
  Record({.bytes = chunk.size()});
  heard_.insert(heard_.end(), chunk.begin(), chunk.end());
  if (heard_.size() > kHeardBytes) heard_.erase(heard_.begin(), heard_.end() - kHeardBytes);
  if (guard_ == Guard::kLateAnswer) StillNotQuiet();
  TakeAnswers();
  // Handed on once logged: the block that a "!" lets out comes after it in
  // the log and the capture, as on the line.
  emit Chunk(chunk);
}

void Exchange::TakeAnswers() {
  if (writing_) return;
  // One chunk may bring more than one frame; what does not answer the
  // request (another unit's, a stray late one) is dropped.
  const uint8_t address = answerable_ ? answerable_->request.address().value() : unit_address_.value();
  for (;;) {
    const uint64_t failing_before = receiver_.FramesFailingCrc();
    const std::optional<Response> response = receiver_.ParseResponse(address);
    for (uint64_t n = failing_before; n < receiver_.FramesFailingCrc(); ++n) Record({.bad_crc = 1});
    if (!response) return;
    Capture(capture_.Answer(FrameOf(address, *response)));
    if (!answerable_) continue;
    const UnitAnswer answer = Decode(answerable_->request, *response);
    if (std::holds_alternative<NotAnAnswer>(answer)) {
      const bool its_function = (response->function_code & 0x7F) == answerable_->request.FunctionCode();
      Record(its_function ? LineAccount{.mismatch = 1} : LineAccount{.other_function = 1});
      continue;
    }
    TakeAnswer(answer);
    return;
  }
}

void Exchange::TakeAnswer(const UnitAnswer& answer) {
  // Its time had run out: the reply ended, or the attempt waits to go again.
  const bool late = retry_due_ || answerable_->reply->end().has_value();
  const auto took =
      std::chrono::duration_cast<LineAccount::Duration>(std::chrono::nanoseconds(answer_clock_.nsecsElapsed()));
  answer_timer_.stop();
  retry_due_ = false;
  RecordHeard();
  const auto* refused = std::get_if<Refused>(&answer);
  LineAccount part{.took = took};
  if (late) {
    part.late = 1;
  } else {
    part.answered = 1;
  }
  if (refused != nullptr) part.refused = refused->exception_code;
  Record(part);
  const Request request = *std::exchange(answerable_, std::nullopt);
  // A scan's answer comes from whichever unit is there, not the one
  // talked to: it shows nothing of that one, nor that it answers.
  const bool probe = request.kind == RequestKind::kProbe;
  if (!probe) Watch(answer_watch_.Answered());
  if (refused != nullptr) Report(TrafficKind::kRefused, request.frame, refused->exception_code);
  if (!request.reply->end()) {
    End(request.reply, refused != nullptr ? ReplyEnd::kRefused : ReplyEnd::kAnswered, answer);
  } else if (!probe) {
    emit AnsweredLate(request.request, answer);
  }
  request.reply->deleteLater();
  // Sent more than once, it may have been an earlier copy's answer: the
  // later copies' may still come, and must not answer the next request.
  if (request.written > 1) {
    StartGuard(Guard::kLateAnswer, GuardQuiet(request), request.request.address());
  } else if (guard_ == Guard::kLateAnswer && guarded_address_ == request.request.address()) {
    StopGuard();
  }
  SendWaiting();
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
  const size_t heard = heard_.size();
  const size_t frames_end = RecordHeard();
  LineAccount part{.timed_out = 1};
  // A start the receiver still holds for more bytes is an answer cut
  // short, unless it lies within a frame whose CRC failed (that frame was
  // damaged, not noise in front of an answer) or within a whole frame of
  // another unit's.
  const Bytes& held = receiver_.RxBuffer();
  const ResponseSearch search = FindResponse(held, answerable_->request.address().value());
  if (search.outcome == ResponseSearch::Outcome::kAwaiting) {
    const size_t start_heard = heard + search.start - std::min(heard, held.size());
    if (search.resume_at < search.start) {
      part.bad_crc = 1;
    } else if (held.size() > heard || start_heard >= frames_end) {
      part.cut_short = 1;
      part.held = static_cast<uint32_t>(held.size() - search.start);
    }
  } else if (attempt_.bytes == 0) {
    (attempt_.echoes > 0 ? part.echo_only : part.silent) = 1;
  }
  Record(part);
  const Request request = *answerable_;
  statistics_.KeepUnanswered(request.request.address(), attempt_);
  Watch(answer_watch_.Unanswered(request.kind));
  emit Traffic(TrafficEvent{TrafficKind::kUnanswered, request.frame, 0, QTime::currentTime(), attempt_});
  // What comes meanwhile is this request's, whoever goes next: its own
  // attempt again, or the next request once the reply has ended.
  StartGuard(Guard::kLateAnswer, GuardQuiet(request), request.request.address());
  if (request.written < request.attempts && line_.PortOpen()) {
    retry_due_ = true;
    return;
  }
  End(request.reply, ReplyEnd::kUnanswered);
  SendWaiting();
}

void Exchange::Record(const LineAccount& part) {
  attempt_.Add(part);
  if (answerable_) answerable_->reply->account_.Add(part);
  statistics_.Count(part);
}

size_t Exchange::RecordHeard() {
  const uint8_t asked = answerable_ ? answerable_->request.address().value() : unit_address_.value();
  size_t frames_end = 0;
  for (const HeardFrame& frame : FramesIn(heard_)) {
    if (frame.address != asked) Record({.other_address = 1, .other_address_seen = frame.address});
    frames_end = frame.end;
  }
  heard_.clear();
  return frames_end;
}

// The answer time again, and never less than the designed guard: a short
// answer time asks for a quick answer, not for a late one to be taken for
// the next request's.
std::chrono::milliseconds Exchange::GuardQuiet(const Request& request) const {
  return std::max(timings_.late_answer_guard, request.answer_time);
}

void Exchange::StartGuard(Guard guard, std::chrono::milliseconds quiet, BusAddress address) {
  guard_ = guard;
  guarded_address_ = address;
  guard_quiet_ = quiet;
  guard_bound_ = kGuardBoundInQuiets * quiet;
  guard_clock_.start();
  guard_timer_.start(quiet);
}

void Exchange::StillNotQuiet() {
  const std::chrono::milliseconds left = guard_bound_ - std::chrono::milliseconds(guard_clock_.elapsed());
  if (left.count() <= 0) return;
  guard_timer_.start(std::min(guard_quiet_, left));
}

void Exchange::StopGuard() {
  guard_ = Guard::kNone;
  guard_timer_.stop();
}

void Exchange::GuardOver() {
  RecordHeard();
  StopGuard();
  if (retry_due_) {
    retry_due_ = false;
    const Request request = *answerable_;
    if (!Write(request)) line_.CloseWhenDone();
    return;
  }
  SendWaiting();
}

void Exchange::Watch(const AnswerWatch::Finding& finding) {
  if (finding.silent) emit SilenceChanged(*finding.silent);
}

}  // namespace kvx
