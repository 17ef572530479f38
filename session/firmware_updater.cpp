#include "session/firmware_updater.h"

#include <algorithm>
#include <stdexcept>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "link/line_speed.h"
#include "registers/request_catalogue.h"
#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "session/line_lease.h"
#include "session/session.h"

namespace kvx {

FirmwareUpdater::FirmwareUpdater(Session& session) : session_(session) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { TimerRanOut(); });
  countdown_.setTimerType(Qt::PreciseTimer);
  // "Nothing left" is the pause's end itself, told by what follows it.
  connect(&countdown_, &QTimer::timeout, this, [this] {
    if (PausesToCome().count() > 0) ReportProgress(100);
  });
  // The session is closed before it reports a lost line: the update ends
  // here, before a box shown for the loss lets any timer of it run.
  connect(&session_, &Session::StateChanged, this, [this](ConnectionState state) {
    if (state == ConnectionState::kClosed) LineGone();
  });
  connect(&session_, &Session::LineLost, this, [this] { LineGone(); });
}

FirmwareUpdater::~FirmwareUpdater() = default;

void FirmwareUpdater::Start(std::span<const uint8_t> file) { Begin(file, BootTransfer::kResendsPerBlock); }

void FirmwareUpdater::StartLooking(std::span<const uint8_t> file) { Begin(file, 0); }

void FirmwareUpdater::Begin(std::span<const uint8_t> file, uint8_t first_block_resends) {
  if (Running()) throw std::logic_error("an update is already running");
  transfer_ = std::make_unique<BootTransfer>(file, first_block_resends);
  resends_ = 0;
  bytes_per_second_.reset();
  release_pause_ = session_.timings().release_pause;
  restart_ = requests::Reset(session_.UnitAddress());
  restart_answer_.Reset();
  restart_answered_ = false;
  lease_ = session_.LeaseLine();
  connect(lease_.get(), &LineLease::Received, this, [this](const Bytes& chunk) {
    if (BeforeEndFrame() && !restart_answered_) HearRestartAnswer(chunk);
    if (phase_ == Phase::kBlocks && IsBootAck(chunk)) Step(false, true);
  });
  phase_ = Phase::kRestarting;
  // The unit leaves for its bootloader: nothing waits for an answer.
  UnitReply* restart = lease_->Send(*restart_, RequestKind::kRestart);
  if (restart->end()) {
    // Refused by the port at once: nothing began.
    phase_ = Phase::kIdle;
    lease_.reset();
    return;
  }
  // Refused once its turn came: the update fails as on a lost line.
  connect(restart, &UnitReply::Finished, this, [this](ReplyEnd end) {
    if (end == ReplyEnd::kLineLost && phase_ == Phase::kRestarting) Finish(UpdateEnd::kLineLost);
  });
  const size_t frame_size = restart->request().Frame().size();
  // The unit restarts once the request is out, whatever waited before it.
  connect(restart, &UnitReply::Written, this, [this, frame_size] {
    if (phase_ != Phase::kRestarting) return;
    phase_ = Phase::kRestartPause;
    // The unit restarts once the request's last byte is in.
    StartPause(session_.timings().restart_pause + WireTime(frame_size));
  });
}

// A unit may echo the restart request before it leaves for its bootloader:
// then a failure is the blocks', not the restart's.
void FirmwareUpdater::HearRestartAnswer(const Bytes& chunk) {
  restart_answer_.Append(chunk);
  while (const std::optional<Response> response = restart_answer_.ParseResponse(restart_->address().value())) {
    if (std::holds_alternative<WriteAcknowledged>(Decode(*restart_, *response))) restart_answered_ = true;
  }
}

void FirmwareUpdater::StartPause(std::chrono::milliseconds pause) {
  pause_ = pause;
  pause_clock_.start();
  timer_.start(pause);
}

size_t FirmwareUpdater::Blocks() const { return transfer_ ? transfer_->BlockCount() : 0; }

size_t FirmwareUpdater::BlocksAcknowledged() const { return transfer_ ? transfer_->BlocksAcknowledged() : 0; }

bool FirmwareUpdater::BeforeEndFrame() const {
  return phase_ == Phase::kRestarting || phase_ == Phase::kRestartPause || phase_ == Phase::kBlocks ||
         phase_ == Phase::kEndPause;
}

// Reported by whoever watches the session; the update just fails. Once the
// end frame is out, it is done whatever happens to the line.
void FirmwareUpdater::LineGone() {
  if (BeforeEndFrame()) Finish(UpdateEnd::kLineLost);
}

// False when the line is gone, before the write or during it, or the port
// refused the frame: the update has ended then, and nothing is written to a
// closed port.
bool FirmwareUpdater::WriteFrame(const Bytes& frame) {
  if (!session_.IsOpen()) {
    LineGone();
    return false;
  }
  const Phase writing = phase_;
  if (!lease_->SendFrame(frame)) {
    LineGone();
    return false;
  }
  return phase_ == writing;
}

void FirmwareUpdater::TimerRanOut() {
  switch (phase_) {
    case Phase::kRestartPause: {
      phase_ = Phase::kBlocks;
      clock_.start();
      const std::optional<Bytes> first = transfer_->NextBlock();
      if (first && !SendBlock(*first)) break;
      ReportProgress(transfer_->Progress());
      break;
    }
    case Phase::kBlocks:
      Step(true, false);
      break;
    case Phase::kEndPause: {
      const Bytes end = BuildBootFrame(kBootEnd, EndFramePayload());
      if (!session_.IsOpen()) {
        LineGone();
        break;
      }
      // Out with the end frame the update is done: a line lost while it
      // is written is reported after it, and changes nothing here.
      phase_ = Phase::kReleasePause;
      if (!lease_->SendFrame(end)) {
        // Refused by the port: it never went out.
        phase_ = Phase::kEndPause;
        LineGone();
        break;
      }
      release_pause_ = session_.timings().release_pause + WireTime(end.size());
      Finish(UpdateEnd::kDone);
      break;
    }
    case Phase::kReleasePause:
      phase_ = Phase::kIdle;
      countdown_.stop();
      // Let go first: whoever hears Released may use the line at once.
      lease_.reset();
      emit Released();
      break;
    case Phase::kIdle:
    case Phase::kRestarting:
      break;
  }
}

void FirmwareUpdater::Step(bool time_up, bool ack_seen) {
  const BootTransfer::Pass pass = transfer_->WaitPass(time_up, ack_seen);
  if (pass.resend) {
    ++resends_;
    if (!SendBlock(transfer_->BlockPayload())) return;
    ReportProgress(transfer_->Progress());
  }
  if (pass.give_up) {
    Finish(UpdateEnd::kNoAnswer);
    return;
  }
  if (pass.wait_owed) timer_.start(session_.timings().owed_answer_time);
  if (!pass.leave_wait) return;
  // The next block goes out before anything is shown.
  if (const std::optional<Bytes> block = transfer_->NextBlock()) {
    if (SendBlock(*block)) ReportProgress(transfer_->Progress());
    return;
  }
  ReportProgress(transfer_->Progress());
  ReportProgress(100);
  phase_ = Phase::kEndPause;
  StartPause(session_.timings().end_pause);
  countdown_.start(session_.timings().time_left_step);
}

bool FirmwareUpdater::SendBlock(std::span<const uint8_t> payload) {
  if (!WriteFrame(BuildBootFrame(kBootDataBlock, payload))) return false;
  timer_.start(session_.timings().block_ack_timeout);
  return true;
}

void FirmwareUpdater::ReportProgress(int gauge) {
  UpdateProgress progress;
  progress.blocks_acknowledged = transfer_->BlocksAcknowledged();
  progress.blocks = transfer_->BlockCount();
  progress.resends = resends_;
  progress.gauge = gauge;
  const size_t payload = transfer_->PayloadSize();
  const size_t done = std::min(progress.blocks_acknowledged * kBootBlockSize, payload);
  const qint64 nanoseconds = clock_.isValid() ? clock_.nsecsElapsed() : 0;
  // Over the blocks only: the pauses after them keep the speed they ended at.
  if (phase_ == Phase::kBlocks && done > 0 && nanoseconds > 0) {
    bytes_per_second_ = static_cast<double>(done) * 1e9 / static_cast<double>(nanoseconds);
  }
  if (bytes_per_second_) {
    progress.bytes_per_second = bytes_per_second_;
    const double pauses = std::chrono::duration<double>(PausesToCome()).count();
    progress.seconds_left = static_cast<double>(payload - done) / *bytes_per_second_ + pauses;
  }
  emit Progressed(progress);
}

// What is still to come of the designed pauses: what the technician still
// waits once the blocks are in.
std::chrono::milliseconds FirmwareUpdater::PausesToCome() const {
  const Timings& timings = session_.timings();
  const auto rest_of_pause = [this] {
    return std::max(pause_ - std::chrono::milliseconds(pause_clock_.elapsed()), Timings::Ms(0));
  };
  switch (phase_) {
    case Phase::kRestarting:
    case Phase::kRestartPause:
      return timings.restart_pause + timings.end_pause + timings.release_pause;
    case Phase::kBlocks:
      return timings.end_pause + timings.release_pause;
    case Phase::kEndPause:
      return rest_of_pause() + timings.release_pause;
    case Phase::kReleasePause:
      return rest_of_pause();
    case Phase::kIdle:
      break;
  }
  return std::chrono::milliseconds(0);
}

// A failed update, a lost line too, ends as a done one does: the release
// pause, then Released.
void FirmwareUpdater::Finish(UpdateEnd end) {
  timer_.stop();
  countdown_.stop();
  phase_ = Phase::kReleasePause;
  emit Finished(end);
  // Started only once Finished is handled: a box shown there comes before
  // the pause, as the technician expects. A failed update has no time left
  // to tell.
  if (phase_ != Phase::kReleasePause) return;
  StartPause(release_pause_);
  if (end == UpdateEnd::kDone) countdown_.start(session_.timings().time_left_step);
}

}  // namespace kvx
