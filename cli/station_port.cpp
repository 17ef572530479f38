#include "cli/station_port.h"

#include <optional>

#include "cli/failure_of.h"
#include "cli/unit_link.h"
#include "session/session.h"
#include "session/unit_presence.h"

namespace kvx {
namespace {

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

template <typename Work>
void StationPort::LoseOnFailure(Work&& work) {
  if (const std::optional<CliFailure> failure = FailureFrom(unit_.port, std::forward<Work>(work))) Lost(*failure);
}

void StationPort::Stop() {
  stopping_ = true;
  if (Updating()) return;
  reopen_.stop();
  if (presence_) presence_->Stop();
  SetState(StationState::kStopped);
}

void StationPort::Open() {
  if (stopping_) return;
  if (const std::optional<CliFailure> trouble =
          FailureFrom(unit_.port, [this] { link_ = std::make_unique<UnitLink>(unit_); })) {
    TellTrouble(*trouble);
    SetState(StationState::kClosed);
    reopen_.start(unit_.timings.station_reopen_wait);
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
  LoseOnFailure([this] { presence_->AwaitAnswer({unit_.timings.station_period, std::nullopt, 1}); });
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
  // A miss after kvxctl's retries: the unit is gone.
  LoseOnFailure([this] {
    presence_->AwaitSilence({unit_.timings.station_period, std::nullopt, link_->session().Attempts()});
  });
}

void StationPort::Lost(const CliFailure& failure) {
  link_lost_ = true;
  TellTrouble(failure);
  // The update ends by itself, and Over closes the port then.
  if (Updating()) return;
  CloseAndRetry();
}

// Once until the port opens again: a port that stays away is not told of
// at every try.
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
  reopen_.start(unit_.timings.station_reopen_wait);
}

void StationPort::SetState(StationState state) {
  if (state == state_) return;
  state_ = state;
  host_.Changed();
}

}  // namespace kvx
