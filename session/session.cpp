#include "session/session.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "link/request_frame.h"
#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "session/com_port.h"
#include "session/guarded.h"
#include "session/qt_bytes.h"

namespace kvx {
namespace {

void MakePrecise(QTimer& timer, bool single_shot) {
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(single_shot);
}

}  // namespace

Session::Session(PortMaker make_port, ExceptionSink& failures, const Timings& timings)
    : make_port_(std::move(make_port)), failures_(failures), timings_(timings), answer_time_(timings.answer_time) {
  MakePrecise(answer_timer_, true);
  MakePrecise(close_timer_, true);
  MakePrecise(close_bound_timer_, true);
  MakePrecise(connect_timer_, true);
  connect_timer_.setInterval(timings_.connect_timeout);
  MakePrecise(auto_read_timer_, false);
  close_timer_.setInterval(timings_.close_wait);
  auto_read_timer_.setInterval(timings_.auto_read_period);
  connect(&answer_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AnswerTimeUp(); }));
  connect(&close_timer_, &QTimer::timeout, this, [this] { CloseWhenDone(); });
  connect(&close_bound_timer_, &QTimer::timeout, this, [this] { CloseNow(); });
  // As a connect that the system gave up on.
  connect(&connect_timer_, &QTimer::timeout, this,
          [this] { OpenFailed(std::make_exception_ptr(PortOpenError(ETIMEDOUT))); });
  connect(&auto_read_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AutoReadTick(); }));
}

// A close still waiting happens now, as the port goes with the session.
Session::~Session() = default;

QString Session::PortName() const { return port_name_; }

void Session::SwitchPort(const QString& name) {
  if (name == port_name_) return;
  if (state_ == ConnectionState::kOpen) emit PortSwitched();
  if (state_ == ConnectionState::kOpening) {
    // Another port chosen while connecting: the connect is given up.
    UsePort(name);
    CloseNow();
    return;
  }
  // Nothing said on the old line can be answered on the new one.
  DropRequests();
  receiver_.Reset();
  echo_filter_.Reset();
  const bool was_open = PortOpen();
  UsePort(name);
  if (!was_open) return;
  try {
    port_->Open();
  } catch (...) {
    // The old port is closed and the new one would not open.
    CloseNow();
    throw;
  }
  if (port_->IsOpening()) {
    connect_timer_.start();
    SetState(ConnectionState::kOpening);
  }
}

// One port at a time: the old one is closed before the new one is made, as
// both names may lead to the same device.
void Session::UsePort(const QString& name) {
  if (port_) {
    QObject::disconnect(port_.get(), nullptr, this, nullptr);
    if (port_->IsOpen() || port_->IsOpening()) port_->Close();
    // Its own signal may be what brought us here.
    port_.release()->deleteLater();
  }
  port_name_ = name;
  port_ = make_port_(name);
  connect(port_.get(), &ComPort::Received, this,
          Guarded<const QByteArray&>(failures_, [this](const QByteArray& bytes) { Receive(bytes); }));
  connect(port_.get(), &ComPort::Lost, this, [this](const QString& message) { LoseLine(message); });
  connect(port_.get(), &ComPort::Opened, this, Guarded(failures_, [this] { PortOpened(); }));
  connect(port_.get(), &ComPort::OpenFailed, this, [this](int error_number, const QString& message) {
    OpenFailed(error_number != 0 ? std::make_exception_ptr(PortOpenError(error_number))
                                 : std::make_exception_ptr(ComPortError(message.toStdString())));
  });
}

bool Session::PortOpen() const { return port_ && port_->IsOpen(); }

void Session::WriteToPort(std::span<const uint8_t> bytes) {
  if (!port_) throw ComPortError("Unable to write to com port: the port is closed");
  port_->Write(ToQByteArray(bytes));
}

void Session::Open() {
  if (state_ == ConnectionState::kOpening) return;
  if (state_ == ConnectionState::kClosed || !PortOpen()) {
    if (!port_) UsePort(port_name_);
    port_->Open();
    receiver_.Reset();
    echo_filter_.Reset();
    if (port_->IsOpening()) {
      connect_timer_.start();
      SetState(ConnectionState::kOpening);
      return;
    }
  }
  close_timer_.stop();
  close_bound_timer_.stop();
  SetState(ConnectionState::kOpen);
  answer_watch_.Reset();
}

void Session::PortOpened() {
  if (state_ != ConnectionState::kOpening) return;
  connect_timer_.stop();
  SetState(ConnectionState::kOpen);
  answer_watch_.Reset();
  // What was asked while connecting goes out now.
  SendQueued();
}

void Session::OpenFailed(const std::exception_ptr& failure) {
  if (state_ != ConnectionState::kOpening) return;
  CloseNow();
  ReportTo(failures_, failure);
}

void Session::Close(std::optional<std::chrono::milliseconds> at_most) {
  StopAutoRead();
  answer_watch_.Reset();
  if (!PortOpen()) {
    CloseNow();
    return;
  }
  if (at_most && (!close_bound_timer_.isActive() || close_bound_timer_.remainingTimeAsDuration() > *at_most)) {
    close_bound_timer_.start(*at_most);
  }
  if (state_ == ConnectionState::kClosing) return;
  SetState(ConnectionState::kClosing);
  close_timer_.start();
}

// The close wait is over once its least time has passed and the last request
// given before it has had its answer time.
// A request still queued then is one that could not be written.
void Session::CloseWhenDone() {
  if (state_ == ConnectionState::kClosing && !close_timer_.isActive() && !answer_timer_.isActive()) CloseNow();
}

void Session::CloseNow() {
  close_timer_.stop();
  close_bound_timer_.stop();
  connect_timer_.stop();
  StopAutoRead();
  DropRequests();
  if (port_ && (port_->IsOpen() || port_->IsOpening())) port_->Close();
  SetState(ConnectionState::kClosed);
}

void Session::SetState(ConnectionState state) {
  if (state == state_) return;
  state_ = state;
  emit StateChanged(state_);
}

void Session::LoseLine(const QString& message) {
  CloseNow();
  answer_watch_.Reset();
  emit LineLost(message);
}

// Every reply still open ends: nothing can answer it any more. Those that
// never went out are told, so that no click vanishes unseen.
void Session::DropRequests() {
  std::deque<Request> unsent;
  unsent.swap(queue_);
  std::optional<Request> on_line = std::exchange(answerable_, std::nullopt);
  answer_timer_.stop();
  if (on_line) {
    on_line->reply->End(ReplyEnd::kLineLost);
    Forget(on_line->reply);
  }
  for (const Request& request : unsent) {
    emit NotSent(request.frame);
    request.reply->End(ReplyEnd::kLineLost);
    Forget(request.reply);
  }
}

void Session::Forget(UnitReply* reply) { reply->deleteLater(); }

// The caller of Send connects to its reply only once Send returns: what the
// reply says meanwhile is said once control is back in the event loop.
void Session::Tell(UnitReply* reply, const std::function<void()>& tell) {
  if (reply == sending_) {
    QMetaObject::invokeMethod(reply, tell, Qt::QueuedConnection);
  } else {
    tell();
  }
}

bool Session::Idle() const { return queue_.empty() && !answer_timer_.isActive(); }

UnitReply* Session::Send(const UnitRequest& request, const Judging& judging) {
  RequestKind kind = judging.kind;
  if (kind == RequestKind::kCommand) StopAutoRead();
  if (request.address().IsBroadcast()) kind = RequestKind::kBroadcast;
  auto* reply = new UnitReply(request, kind, this);
  queue_.push_back({request, request.Frame(), kind, judging.answer_time.value_or(answer_time_),
                    std::max(1, judging.attempts.value_or(attempts_)), reply});
  sending_ = reply;
  try {
    SendQueued();
    sending_ = nullptr;
  } catch (...) {
    sending_ = nullptr;
    // Refused by the port: the caller hears of it by the exception alone.
    std::erase_if(queue_, [reply](const Request& queued) { return queued.reply == reply; });
    delete reply;
    throw;
  }
  return reply;
}

void Session::SendQueued() {
  // While connecting the requests wait for the line.
  if (state_ == ConnectionState::kOpening) return;
  while (!answer_timer_.isActive() && !queue_.empty()) {
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    attempts_left_ = request.attempts;
    try {
      Write(request);
    } catch (...) {
      request.reply->End(ReplyEnd::kLineLost);
      Forget(request.reply);
      CloseWhenDone();
      throw;
    }
  }
  CloseWhenDone();
}

void Session::Write(const Request& request) {
  // Whatever was held belongs to an older answer.
  receiver_.Reset();
  if (answerable_ && answerable_->reply != request.reply) Forget(answerable_->reply);
  answerable_.reset();
  answerable_given_up_ = false;
  // Expected before the write: an answer may be announced while it runs.
  echo_filter_.Expect(request.frame);
  WriteToPort(request.frame);
  emit FrameSent(request.frame);
  // Lost while it was written: the loss has ended every reply but this one.
  if (!PortOpen()) {
    request.reply->End(ReplyEnd::kLineLost);
    Forget(request.reply);
    return;
  }
  // Nobody answers a broadcast, nor a unit that restarts: the line is free.
  const bool no_answer = request.kind == RequestKind::kBroadcast || request.kind == RequestKind::kRestart;
  Tell(request.reply, [this, reply = request.reply, no_answer] {
    emit reply->Written();
    if (!no_answer) return;
    reply->End(ReplyEnd::kUnanswered);
    Forget(reply);
  });
  if (no_answer) return;
  answerable_ = request;
  answer_timer_.start(request.answer_time);
}

void Session::SendFrame(std::span<const uint8_t> frame) {
  echo_filter_.Expect(frame);
  WriteToPort(frame);
  emit FrameSent(Bytes(frame.begin(), frame.end()));
}

void Session::Receive(const QByteArray& received) {
  const std::span<const uint8_t> bytes = AsBytes(received);
  EchoFilter::Split split = echo_filter_.Take(bytes);
  // The line's first echo, come in pieces: the ones already taken were no
  // answer's start.
  if (split.recalled > 0) receiver_.Reset();
  if (!split.echo.empty()) emit EchoReceived(split.echo);
  // All of it echo, or held until it shows whether it is.
  if (split.rest.empty() && !bytes.empty()) return;
  Take(split.rest);
}

// What is left of one receive event once the echo is off: the bootloader's
// "!" after a block's echo in the same read is still a "!" alone.
void Session::Take(const Bytes& chunk) {
  emit ChunkReceived(chunk);
  receiver_.Append(chunk);
  emit BytesReceived(receiver_.RxBuffer());
  TakeAnswers();
}

void Session::TakeAnswers() {
  // One chunk may bring more than one frame; what does not answer the
  // request (another unit's, a stray late one) is dropped.
  const uint8_t address = answerable_ ? answerable_->request.address().value() : slave_address_;
  while (std::optional<Response> response = receiver_.ParseResponse(address)) {
    if (!answerable_) continue;
    const UnitAnswer answer = Decode(answerable_->request, *response);
    if (std::holds_alternative<NotAnAnswer>(answer)) continue;
    const Request request = *std::exchange(answerable_, std::nullopt);
    const bool late = std::exchange(answerable_given_up_, false);
    answer_timer_.stop();
    // A scan's answer comes from whichever unit is there, not the one
    // talked to: it shows nothing of that one, nor that it answers.
    if (request.kind != RequestKind::kProbe) {
      Report(answer_watch_.Answered());
    }
    if (const auto* refused = std::get_if<Refused>(&answer))
      emit RequestRefused(request.frame, refused->exception_code);
    if (late) {
      request.reply->EndLate(answer);
    } else {
      request.reply->End(std::holds_alternative<Refused>(answer) ? ReplyEnd::kRefused : ReplyEnd::kAnswered, answer);
    }
    Forget(request.reply);
    emit AnswerTaken();
    SendQueued();
    return;
  }
}

void Session::AnswerTimeUp() {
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
  Report(answer_watch_.Unanswered(request.kind));
  emit Unanswered(request.frame, given_up);
  if (!given_up && PortOpen()) {
    Write(request);
    return;
  }
  // The request stays answerable until the next one goes out.
  answerable_given_up_ = true;
  request.reply->End(ReplyEnd::kUnanswered);
  SendQueued();
}

void Session::StartAutoRead() {
  if (auto_read_timer_.isActive()) return;
  auto_read_timer_.start();
}

void Session::StopAutoRead() {
  if (!auto_read_timer_.isActive()) return;
  auto_read_timer_.stop();
  emit AutoReadStopped();
}

void Session::AutoReadTick() {
  // A read whose turn comes while the line is busy is skipped, not queued.
  if (state_ != ConnectionState::kOpen || !Idle()) return;
  emit AutoReadSent(
      Send(UnitRequest::Read(BusAddress(slave_address_), DisplayRegister, kAutoReadQuantity), {RequestKind::kPolling}));
}

void Session::FollowTraffic(QObject* context, const std::function<void(const TrafficEvent&)>& take) {
  kvx::FollowTraffic(*this, context, take);
}

void Session::Report(const AnswerWatch::Finding& finding) {
  if (finding.silent) emit SilenceChanged(*finding.silent);
}

}  // namespace kvx
