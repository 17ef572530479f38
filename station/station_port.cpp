#include "station/station_port.h"

#include <cmath>
#include <optional>

#include "session/session.h"
#include "session/unit_presence.h"
#include "station/failure_of.h"
#include "station/unit_link.h"

namespace kvx {
namespace {

// Work tied to a link, let go once the signal that ends it has returned.
template <typename T>
void LetGo(std::unique_ptr<T>& owned) {
  if (owned) owned.release()->deleteLater();
}

std::optional<double> WholeSeconds(const std::optional<double>& seconds) {
  if (!seconds) return std::nullopt;
  return std::ceil(*seconds);
}

}  // namespace

StationPort::StationPort(StationHost& host, const UnitOptions& unit, const Bytes& file, const VerifyOptions& verify)
    : host_(host), unit_(unit), file_(file), verify_(verify) {
  verify_.verify = true;
  reopen_.setSingleShot(true);
  connect(&reopen_, &QTimer::timeout, this, [this] { Open(); });
  look_.setSingleShot(true);
  connect(&look_, &QTimer::timeout, this, [this] { Look(); });
}

StationPort::~StationPort() {
  flash_.reset();
  presence_.reset();
  link_.reset();
}

StationState StationPort::state() const {
  switch (phase_) {
    case Phase::kOpening:
      return StationState::kOpening;
    case Phase::kClosed:
      return failure_told_ ? StationState::kFailed : StationState::kClosed;
    case Phase::kWaiting:
    case Phase::kLooking:
      return failure_told_ ? StationState::kFailed : StationState::kWaiting;
    case Phase::kUpdating:
      return StationState::kUpdating;
    case Phase::kVerifying:
      return StationState::kVerifying;
    case Phase::kChecking:
      return StationState::kChecking;
    case Phase::kConfirming:
      return StationState::kConfirming;
    case Phase::kRemoval:
      if (failure_told_) return StationState::kFailed;
      return last_ && last_->already ? StationState::kAlready : StationState::kDone;
    case Phase::kStopped:
      return failure_told_ ? StationState::kFailed : StationState::kStopped;
  }
  return StationState::kStopped;
}

bool StationPort::Updating() const {
  return phase_ == Phase::kLooking || phase_ == Phase::kUpdating || phase_ == Phase::kVerifying ||
         phase_ == Phase::kChecking || phase_ == Phase::kConfirming;
}

void StationPort::Begin() { Open(); }

template <typename Work>
void StationPort::LoseOnFailure(Work&& work) {
  if (const std::optional<StationFailure> failure = FailureFrom(unit_.port, std::forward<Work>(work))) Lost(*failure);
}

void StationPort::Stop() {
  stopping_ = true;
  look_.stop();
  if (Updating()) return;
  reopen_.stop();
  if (presence_) presence_->Stop();
  SetPhase(Phase::kStopped);
}

void StationPort::BreakOff() {
  Stop();
  // Its end is told as interrupted, and the port stops then.
  if (flash_ && !flash_->over()) flash_->BreakOff();
}

void StationPort::Confirm(bool seen_working) {
  if (phase_ == Phase::kConfirming && flash_) flash_->Confirm(seen_working);
}

void StationPort::Open() {
  if (stopping_) return;
  if (const std::optional<StationFailure> trouble =
          FailureFrom(unit_.port, [this] { link_ = std::make_unique<UnitLink>(unit_); })) {
    TellTrouble(*trouble);
    SetPhase(Phase::kClosed);
    reopen_.start(unit_.timings.station_reopen_wait);
    return;
  }
  trouble_told_ = false;
  link_lost_ = false;
  // A port opened afresh (its adapter plugged back in) holds no unit known
  // to have failed: the one on it before counts as removed, and a unit
  // waiting in its bootloader is looked for again. Its failure stays told
  // until the next unit is taken.
  failed_unit_ = false;
  connect(link_.get(), &UnitLink::Failed, this, [this](const StationFailure& failure) { Lost(failure); });
  presence_ = std::make_unique<UnitPresence>(link_->session(), *link_);
  connect(presence_.get(), &UnitPresence::Answered, this, [this] { Take(); });
  connect(presence_.get(), &UnitPresence::Gone, this, [this] { Wait(); });
  Wait();
}

void StationPort::Wait() {
  if (stopping_) {
    SetPhase(Phase::kStopped);
    return;
  }
  SetPhase(Phase::kWaiting);
  LoseOnFailure([this] { presence_->AwaitAnswer({unit_.timings.station_period, std::nullopt, 1}); });
  // A failed unit may still be plugged in, silent in its bootloader: it is
  // not looked for there, or it would be updated a second time.
  if (phase_ == Phase::kWaiting && !failed_unit_) look_.start(unit_.timings.station_bootloader_look);
}

void StationPort::Take() {
  look_.stop();
  if (stopping_ || !host_.TakesUnits()) {
    SetPhase(Phase::kStopped);
    return;
  }
  host_.Taken();
  failed_unit_ = false;
  failure_told_ = false;
  StartFlash(UnitFlash::Approach::kAsk);
  SetPhase(Phase::kUpdating);
}

// Nothing has answered since the port opened, or since its last unit left.
void StationPort::Look() {
  if (phase_ != Phase::kWaiting || stopping_ || failed_unit_ || !host_.TakesUnits()) return;
  presence_->Stop();
  StartFlash(UnitFlash::Approach::kLookInBootloader);
  SetPhase(Phase::kLooking);
}

void StationPort::StartFlash(UnitFlash::Approach approach) {
  percent_ = 0;
  seconds_left_.reset();
  LetGo(flash_);
  flash_ = std::make_unique<UnitFlash>(*link_, file_, verify_);
  connect(flash_.get(), &UnitFlash::Progressed, this, [this](const UpdateProgress& progress) {
    const bool moved = progress.gauge != percent_ || WholeSeconds(progress.seconds_left) != WholeSeconds(seconds_left_);
    percent_ = progress.gauge;
    seconds_left_ = progress.seconds_left;
    if (moved) host_.Changed();
  });
  connect(flash_.get(), &UnitFlash::Found, this, [this] {
    host_.Taken();
    failure_told_ = false;
    SetPhase(Phase::kUpdating);
  });
  connect(flash_.get(), &UnitFlash::Verifying, this, [this] { SetPhase(Phase::kVerifying); });
  connect(flash_.get(), &UnitFlash::Checking, this, [this] { SetPhase(Phase::kChecking); });
  connect(flash_.get(), &UnitFlash::AwaitingConfirmation, this, [this] { SetPhase(Phase::kConfirming); });
  connect(flash_.get(), &UnitFlash::Over, this, [this] { Over(); });
  flash_->Start(approach);
}

void StationPort::Over() {
  const UnitFlashEnd end = flash_->end();
  if (flash_->found()) {
    last_ = end;
    failed_unit_ = end.failure || end.check_failure;
    failure_told_ = failed_unit_;
    Count(end);
    // Waiting for the unit's removal is its state while its result is told.
    phase_ = Phase::kRemoval;
    host_.UnitOver(*this, end);
  }
  // A port lost under the update took the unit with it.
  if (link_lost_) {
    CloseAndRetry();
    return;
  }
  if (stopping_) {
    SetPhase(Phase::kStopped);
    return;
  }
  // A look that found nobody waits again.
  if (!flash_->found()) {
    Wait();
    return;
  }
  AwaitRemoval();
}

void StationPort::Count(const UnitFlashEnd& end) {
  if (end.interrupted) {
    ++interrupted_;
  } else if (failed_unit_) {
    ++failed_;
  } else if (end.already) {
    ++already_;
  } else {
    ++done_;
  }
}

void StationPort::AwaitRemoval() {
  SetPhase(Phase::kRemoval);
  // A miss after the link's retries: the unit is gone.
  LoseOnFailure([this] {
    presence_->AwaitSilence({unit_.timings.station_period, std::nullopt, link_->session().Attempts()});
  });
}

void StationPort::Lost(const StationFailure& failure) {
  link_lost_ = true;
  TellTrouble(failure);
  // The update ends by itself, and Over closes the port then.
  if (Updating()) return;
  CloseAndRetry();
}

// Once until the port opens again: a port that stays away is not told of
// at every try.
void StationPort::TellTrouble(const StationFailure& failure) {
  if (!trouble_told_) host_.PortTrouble(*this, failure);
  trouble_told_ = true;
}

void StationPort::CloseAndRetry() {
  look_.stop();
  LetGo(flash_);
  LetGo(presence_);
  LetGo(link_);
  if (stopping_) {
    SetPhase(Phase::kStopped);
    return;
  }
  SetPhase(Phase::kClosed);
  reopen_.start(unit_.timings.station_reopen_wait);
}

void StationPort::SetPhase(Phase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  host_.Changed();
}

}  // namespace kvx
