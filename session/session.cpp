#include "session/session.h"

#include <utility>

#include "link/answer_check.h"
#include "link/request_frame.h"
#include "registers/register_map.h"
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
  MakePrecise(auto_read_timer_, false);
  close_timer_.setInterval(timings_.close_wait);
  auto_read_timer_.setInterval(timings_.auto_read_period);
  connect(&answer_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AnswerTimeUp(); }));
  connect(&close_timer_, &QTimer::timeout, this, [this] { CloseNow(); });
  connect(&auto_read_timer_, &QTimer::timeout, this, Guarded(failures_, [this] { AutoReadTick(); }));
}

// A close still waiting happens now, as the port goes with the session.
Session::~Session() = default;

QString Session::PortName() const { return port_name_; }

void Session::SwitchPort(const QString& name) {
  if (name == port_name_) return;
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
}

// One port at a time: the old one is closed before the new one is made, as
// both names may lead to the same device.
void Session::UsePort(const QString& name) {
  if (port_) {
    QObject::disconnect(port_.get(), nullptr, this, nullptr);
    if (port_->IsOpen()) port_->Close();
    // Its own signal may be what brought us here.
    port_.release()->deleteLater();
  }
  port_name_ = name;
  port_ = make_port_(name);
  connect(port_.get(), &ComPort::Received, this,
          Guarded<const QByteArray&>(failures_, [this](const QByteArray& bytes) { Receive(bytes); }));
  connect(port_.get(), &ComPort::Lost, this, [this](const QString& message) { LoseLine(message); });
}

bool Session::PortOpen() const { return port_ && port_->IsOpen(); }

void Session::WriteToPort(std::span<const uint8_t> bytes) {
  if (!port_) throw ComPortError("Unable to write to com port: the port is closed");
  port_->Write(ToQByteArray(bytes));
}

void Session::Open() {
  if (state_ == State::kClosed || !PortOpen()) {
    if (!port_) UsePort(port_name_);
    port_->Open();
    receiver_.Reset();
    echo_filter_.Reset();
  }
  close_timer_.stop();
  state_ = State::kOpen;
  answer_watch_.Reset();
}

void Session::Close() {
  StopAutoRead();
  answer_watch_.Reset();
  if (!PortOpen()) {
    CloseNow();
    return;
  }
  if (state_ == State::kClosing) return;
  state_ = State::kClosing;
  close_timer_.start();
}

void Session::CloseNow() {
  close_timer_.stop();
  StopAutoRead();
  DropRequests();
  state_ = State::kClosed;
  if (PortOpen()) port_->Close();
}

void Session::LoseLine(const QString& message) {
  CloseNow();
  answer_watch_.Reset();
  emit LineLost(message);
}

void Session::DropRequests() {
  queue_.clear();
  answerable_.reset();
  answer_timer_.stop();
}

bool Session::Idle() const { return queue_.empty() && !answer_timer_.isActive(); }

void Session::SendRequest(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                          RequestKind kind) {
  if (kind == RequestKind::kCommand) StopAutoRead();
  if (slave_address_ == kBroadcastAddress) kind = RequestKind::kBroadcast;
  queue_.push_back({BuildRequestFrame(slave_address_, function_code, register_address, payload), slave_address_,
                    function_code, register_address, Bytes(payload.begin(), payload.end()),
                    LatestRequestOf(function_code, register_address, payload), kind});
  SendQueued();
}

void Session::SendQueued() {
  while (!answer_timer_.isActive() && !queue_.empty()) {
    const Request request = std::move(queue_.front());
    queue_.pop_front();
    attempts_left_ = attempts_;
    Write(request);
  }
}

void Session::Write(const Request& request) {
  // Whatever was held belongs to an older answer.
  receiver_.Reset();
  answerable_.reset();
  // Expected before the write: an answer may be announced while it runs.
  echo_filter_.Expect(request.frame);
  WriteToPort(request.frame);
  emit FrameSent(request.frame);
  // Nobody answers a broadcast, nor a unit that restarts: the line is free.
  if (request.kind == RequestKind::kBroadcast || request.kind == RequestKind::kRestart) return;
  answerable_ = request;
  answer_timer_.start(answer_time_);
}

void Session::SendFrame(std::span<const uint8_t> frame) {
  echo_filter_.Expect(frame);
  WriteToPort(frame);
  emit FrameSent(Bytes(frame.begin(), frame.end()));
}

void Session::Receive(const QByteArray& received) {
  const std::span<const uint8_t> bytes = AsBytes(received);
  EchoFilter::Split split = echo_filter_.Take(bytes);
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
  const uint8_t address = answerable_ ? answerable_->address : slave_address_;
  while (std::optional<Response> response = receiver_.ParseResponse(address)) {
    if (!answerable_) continue;
    const Request& request = *answerable_;
    if (CheckAnswer(request.function_code, request.register_address, request.payload, *response).kind ==
        AnswerCheck::Kind::kMismatch) {
      continue;
    }
    const LatestRequest answered = request.latest;
    const RequestKind kind = request.kind;
    answerable_.reset();
    answer_timer_.stop();
    if (kind == RequestKind::kProbe) {
      // A scan's answer comes from whichever unit is there, not the one
      // talked to: it shows nothing of that one, nor that it answers.
      emit ProbeAnswered(response->function_code, response->data);
    } else {
      Report(answer_watch_.Answered());
      emit Answered(response->function_code, response->data, answered);
    }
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
  if (state_ != State::kOpen || !Idle()) return;
  SendRequest(kReadHoldingRegisters, DisplayRegister, ReadPayload(kAutoReadQuantity), RequestKind::kPolling);
}

void Session::Report(const AnswerWatch::Finding& finding) {
  if (finding.silent) emit SilenceChanged(*finding.silent);
}

}  // namespace kvx
