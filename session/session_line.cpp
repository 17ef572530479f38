#include "session/session_line.h"

#include <cerrno>
#include <utility>

#include "session/com_port.h"
#include "session/guarded.h"
#include "session/qt_bytes.h"

namespace kvx {
namespace {

void MakePrecise(QTimer& timer) {
  timer.setTimerType(Qt::PreciseTimer);
  timer.setSingleShot(true);
}

}  // namespace

SessionLine::SessionLine(PortMaker make_port, ExceptionSink& failures, const Timings& timings,
                         std::function<bool()> answer_due)
    : make_port_(std::move(make_port)), failures_(failures), answer_due_(std::move(answer_due)) {
  MakePrecise(close_timer_);
  MakePrecise(close_bound_timer_);
  MakePrecise(connect_timer_);
  close_timer_.setInterval(timings.close_wait);
  connect_timer_.setInterval(timings.connect_timeout);
  connect(&close_timer_, &QTimer::timeout, this, [this] { CloseWhenDone(); });
  connect(&close_bound_timer_, &QTimer::timeout, this, [this] { CloseNow(); });
  // As a connect that the system gave up on.
  connect(&connect_timer_, &QTimer::timeout, this,
          [this] { OpenFailed(std::make_exception_ptr(PortOpenError(ETIMEDOUT))); });
}

// A close still waiting happens now, as the port goes with the line.
SessionLine::~SessionLine() = default;

bool SessionLine::PortOpen() const { return port_ && port_->IsOpen(); }

void SessionLine::SwitchPort(const QString& name) {
  if (name == port_name_) return;
  if (state_ == ConnectionState::kOpen) emit PortSwitched();
  if (state_ == ConnectionState::kOpening) {
    // Another port chosen while connecting: the connect is given up.
    UsePort(name);
    CloseNow();
    return;
  }
  emit PortChanging();
  emit Fresh();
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
  if (port_->IsOpening()) StartConnecting();
}

// One port at a time: the old one is closed before the new one is made, as
// both names may lead to the same device.
void SessionLine::UsePort(const QString& name) {
  if (port_) {
    QObject::disconnect(port_.get(), nullptr, this, nullptr);
    if (port_->IsOpen() || port_->IsOpening()) port_->Close();
    // Its own signal may be what brought us here.
    port_.release()->deleteLater();
  }
  port_name_ = name;
  port_ = make_port_(name);
  connect(port_.get(), &ComPort::Received, this, &SessionLine::Received);
  connect(port_.get(), &ComPort::Lost, this, [this](const QString& message) { LoseLine(message); });
  connect(port_.get(), &ComPort::Opened, this, Guarded(failures_, [this] { PortOpened(); }));
  connect(port_.get(), &ComPort::OpenFailed, this, [this](int error_number, const QString& message) {
    OpenFailed(error_number != 0 ? std::make_exception_ptr(PortOpenError(error_number))
                                 : std::make_exception_ptr(ComPortError(message.toStdString())));
  });
}

void SessionLine::StartConnecting() {
  connect_timer_.start();
  SetState(ConnectionState::kOpening);
}

void SessionLine::Write(std::span<const uint8_t> bytes) {
  if (!port_) throw ComPortError("Unable to write to com port: the port is closed");
  port_->Write(ToQByteArray(bytes));
}

void SessionLine::Open() {
  if (state_ == ConnectionState::kOpening) return;
  if (state_ == ConnectionState::kClosed || !PortOpen()) {
    if (!port_) UsePort(port_name_);
    port_->Open();
    emit Fresh();
    if (port_->IsOpening()) {
      StartConnecting();
      return;
    }
  }
  close_timer_.stop();
  close_bound_timer_.stop();
  SetState(ConnectionState::kOpen);
}

void SessionLine::PortOpened() {
  if (state_ != ConnectionState::kOpening) return;
  connect_timer_.stop();
  SetState(ConnectionState::kOpen);
  emit Connected();
}

void SessionLine::OpenFailed(const std::exception_ptr& failure) {
  if (state_ != ConnectionState::kOpening) return;
  CloseNow();
  ReportTo(failures_, failure);
}

void SessionLine::Close(std::optional<std::chrono::milliseconds> at_most) {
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
void SessionLine::CloseWhenDone() {
  if (state_ == ConnectionState::kClosing && !close_timer_.isActive() && !answer_due_()) CloseNow();
}

void SessionLine::CloseNow() {
  close_timer_.stop();
  close_bound_timer_.stop();
  connect_timer_.stop();
  emit ClosingNow();
  if (port_ && (port_->IsOpen() || port_->IsOpening())) port_->Close();
  SetState(ConnectionState::kClosed);
}

void SessionLine::SetState(ConnectionState state) {
  if (state == state_) return;
  state_ = state;
  emit StateChanged(state_);
}

void SessionLine::LoseLine(const QString& message) {
  CloseNow();
  emit Lost(message);
}

}  // namespace kvx
