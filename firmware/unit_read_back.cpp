/*
 * Reconnects to the unit after an update as a small state machine. Start waits for the line to
 * close, FollowLine then queues OpenAgain, and that reconnects and sets the presence object
 * asking, whose signals end in CameBack or NotBack. The stages share step_: a Stop in between
 * turns a reopening already queued into a no-op.
 */
#include "firmware/unit_read_back.h"

#include <chrono>

#include "session/connection.h"
#include "session/unit_model.h"
#include "session/unit_presence.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {

UnitReadBack::UnitReadBack(GroupHost& host, QWidget* window)
    : host_(host), window_(window), presence_(host.MakePresence()) {
  connect(&host_.connection(), &Connection::StateChanged, this,
          Guard<ConnectionState>(host_, [this](ConnectionState state) { FollowLine(state); }));
  connect(presence_.get(), &UnitPresence::Answered, this,
          Guard<const DeviceInfo&>(host_, [this](const DeviceInfo&) { CameBack(); }));
  connect(presence_.get(), &UnitPresence::GaveUp, this, Guard(host_, [this] { NotBack(); }));
}

// Defaulted here, where UnitPresence is a complete type, as unique_ptr needs to delete it.
UnitReadBack::~UnitReadBack() = default;

void UnitReadBack::Start() {
  Stop();
  port_name_ = host_.connection().PortName();
  step_ = Step::kClosing;
  // A line already closed would send no further change to wait for; step_ must be kClosing before
  // this call.
  if (host_.connection().State() == ConnectionState::kClosed) FollowLine(ConnectionState::kClosed);
}

void UnitReadBack::FollowLine(ConnectionState state) {
  switch (step_) {
    case Step::kClosing:
      if (state != ConnectionState::kClosed) {
        // START during the close wait: the technician reads the unit.
        Stop();
        return;
      }
      step_ = Step::kOpening;
      // Out of the session's own call that closed the port.
      QMetaObject::invokeMethod(this, Guard(host_, [this] { OpenAgain(); }), Qt::QueuedConnection);
      return;
    case Step::kAsking:
      if (state != ConnectionState::kOpen && state != ConnectionState::kOpening) Stop();
      return;
    case Step::kIdle:
    // State changes during Reconnect() must not stop the read-back; OpenAgain checks the line
    // itself afterwards.
    case Step::kOpening:
      return;
  }
}

void UnitReadBack::OpenAgain() {
  if (step_ != Step::kOpening) return;
  Connection& line = host_.connection();
  // Another port chosen meanwhile: that one is the technician's.
  if (line.State() != ConnectionState::kClosed || line.PortName() != port_name_) {
    Stop();
    return;
  }
  try {
    host_.Reconnect();
  } catch (...) {
    Stop();
    throw;
  }
  // Reconnect() may return without throwing and still leave the line closed.
  if (line.State() != ConnectionState::kOpen && line.State() != ConnectionState::kOpening) {
    Stop();
    return;
  }
  step_ = Step::kAsking;
  presence_->AwaitComeback();
}

void UnitReadBack::CameBack() {
  step_ = Step::kIdle;
  host_.model().Refresh();
}

void UnitReadBack::NotBack() {
  step_ = Step::kIdle;
  // Milliseconds to seconds: a limit of 15000 shows as 15, no limit as 0.
  const double seconds =
      static_cast<double>(presence_->pace().limit.value_or(std::chrono::milliseconds(0)).count()) / 1000.0;
  host_.desktop().ErrorBox(
      window_, tr("KVX nie odpowiada od %1 s po aktualizacji: może czekać w bootloaderze. Sprawdź zasilanie i "
                  "przewody, a potem połącz ponownie (STOP, START); jeśli nadal nie odpowiada, wgraj plik jeszcze "
                  "raz.")
                   .arg(seconds));
}

void UnitReadBack::Stop() {
  step_ = Step::kIdle;
  presence_->Stop();
}

}  // namespace kvx
