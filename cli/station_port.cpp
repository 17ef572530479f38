#include "cli/station_port.h"

#include <optional>

#include "cli/unit_link.h"
#include "session/session.h"
#include "session/unit_presence.h"

namespace kvx {
namespace {

// How long a port that would not open, or was lost, waits before it is
// tried again: an adapter plugged back in is taken within this.
constexpr std::chrono::milliseconds kReopenWait{2000};

// Work tied to a link, let go once the signal that ends it has returned.
template <typename T>
void LetGo(std::unique_ptr<T>& owned) {
  if (owned) owned.release()->deleteLater();
}

}  // namespace

StationPort::StationPort(StationHost& host, const UnitOptions& unit, const Bytes& file, const VerifyOptions& verify)
    : host_(host), unit_(unit), file_(file), verify_(verify) {
  verify_.verify = true;
  reopen_.setSingleShot(true);
  connect(&reopen_, &QTimer::timeout, this, [this] { Open(); });
}

StationPort::~StationPort() {
  flash_.reset();
  presence_.reset();
  link_.reset();
}

void StationPort::Begin() { Open(); }

void StationPort::Stop() {
  stopping_ = true;
  if (Updating()) return;
  reopen_.stop();
  if (presence_) presence_->Stop();
  SetState(StationState::kStopped);
}

void StationPort::Open() {
  if (stopping_) return;
  std::optional<CliFailure> trouble;
  try {
    link_ = std::make_unique<UnitLink>(unit_);
  } catch (const CliFailure& e) {
    trouble = e;
  } catch (const std::exception& e) {
    trouble = PortFailure(unit_.port, QString::fromUtf8(e.what()));
  }
  if (trouble) {
    TellTrouble(*trouble);
    SetState(StationState::kClosed);
    reopen_.start(kReopenWait);
    return;
  }
  trouble_told_ = false;
  link_lost_ = false;
  connect(link_.get(), &UnitLink::Failed, this, [this](const CliFailure& failure) { Lost(failure); });
  presence_ = std::make_unique<UnitPresence>(link_->session(), *link_);
  connect(presence_.get(), &UnitPresence::Answered, this, [this] { Take(); });
  connect(presence_.get(), &UnitPresence::Gone, this, [this] { Wait(); });
  Wait();
}

void StationPort::Wait() {
  if (stopping_) {
    SetState(StationState::kStopped);
    return;
  }
  SetState(StationState::kWaiting);
  try {
    presence_->AwaitAnswer({link_->session().timings().station_period, std::nullopt, 1});
  } catch (const std::exception& e) {
    Lost(PortFailure(unit_.port, QString::fromUtf8(e.what())));
  }
}

void StationPort::Take() {
  if (stopping_ || !host_.TakeUnit()) {
    SetState(StationState::kStopped);
    return;
  }
  percent_ = 0;
  SetState(StationState::kUpdating);
  LetGo(flash_);
  flash_ = std::make_unique<UnitFlash>(*link_, file_, verify_);
  connect(flash_.get(), &UnitFlash::Progressed, this, [this](const UpdateProgress& progress) {
    if (progress.gauge == percent_) return;
    percent_ = progress.gauge;
    host_.Changed();
  });
  connect(flash_.get(), &UnitFlash::Verifying, this, [this] { SetState(StationState::kVerifying); });
  connect(flash_.get(), &UnitFlash::Over, this, [this] { Over(); });
  flash_->Start();
}

void StationPort::Over() {
  const UnitFlashEnd end = flash_->end();
  last_done_ = end.code() == kExitDone;
  ++(last_done_ ? done_ : failed_);
  // Waiting for the unit's removal is its state while its result is told.
  state_ = StationState::kRemoval;
  host_.UnitOver(*this, end);
  // A port lost under the update took the unit with it.
  if (link_lost_) {
    CloseAndRetry();
    return;
  }
  if (stopping_) {
    SetState(StationState::kStopped);
    return;
  }
  AwaitRemoval();
}

void StationPort::AwaitRemoval() {
  SetState(StationState::kRemoval);
  try {
    // A miss after kvxctl's retries: the unit is gone.
    presence_->AwaitSilence({link_->session().timings().station_period, std::nullopt, link_->session().Attempts()});
  } catch (const std::exception& e) {
    Lost(PortFailure(unit_.port, QString::fromUtf8(e.what())));
  }
}

void StationPort::Lost(const CliFailure& failure) {
  link_lost_ = true;
  TellTrouble(failure);
  // The update ends by itself, and Over closes the port then.
  if (Updating()) return;
  CloseAndRetry();
}

// Once until the port opens again: a port that stays away is not told of
// every 2 s.
void StationPort::TellTrouble(const CliFailure& failure) {
  if (!trouble_told_) host_.PortTrouble(*this, failure);
  trouble_told_ = true;
}

void StationPort::CloseAndRetry() {
  LetGo(flash_);
  LetGo(presence_);
  LetGo(link_);
  if (stopping_) {
    SetState(StationState::kStopped);
    return;
  }
  SetState(StationState::kClosed);
  reopen_.start(kReopenWait);
}

void StationPort::SetState(StationState state) {
  if (state == state_) return;
  state_ = state;
  host_.Changed();
}

}  // namespace kvx
