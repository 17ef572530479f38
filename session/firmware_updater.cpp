#include "session/firmware_updater.h"

#include <algorithm>
#include <stdexcept>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "link/line_speed.h"
#include "registers/register_map.h"
#include "registers/unit_request.h"
#include "session/guarded.h"
#include "session/session.h"

namespace kvx {

FirmwareUpdater::FirmwareUpdater(Session& session, ExceptionSink& failures) : session_(session), failures_(failures) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { TimerRanOut(); });
  connect(&session_, &Session::ChunkReceived, this, [this](const Bytes& chunk) {
    if (phase_ == Phase::kBlocks && IsBootAck(chunk)) Step(false, true);
  });
  connect(&session_, &Session::LineLost, this, [this] {
    // Reported by whoever watches the session; the update just ends.
    if (phase_ != Phase::kIdle && phase_ != Phase::kReleasePause) Finish(UpdateEnd::kLineLost);
  });
}

FirmwareUpdater::~FirmwareUpdater() = default;

void FirmwareUpdater::Start(std::span<const uint8_t> file) {
  if (Running()) throw std::logic_error("an update is already running");
  transfer_ = std::make_unique<BootTransfer>(file);
  resends_ = 0;
  release_pause_ = session_.timings().release_pause;
  phase_ = Phase::kRestarting;
  UnitReply* restart = nullptr;
  try {
    // The unit leaves for its bootloader: no answer can follow.
    restart = session_.Send(UnitRequest::Write(BusAddress(session_.SlaveAddress()), DeviceRegister, ResetCommand()),
                            RequestKind::kRestart);
  } catch (...) {
    phase_ = Phase::kIdle;
    throw;
  }
  const size_t frame_size = restart->request().Frame().size();
  // The unit restarts once the request is out, whatever waited before it.
  connect(restart, &UnitReply::Written, this, [this, frame_size] {
    if (phase_ != Phase::kRestarting) return;
    phase_ = Phase::kRestartPause;
    // The unit restarts once the request's last byte is in.
    timer_.start(session_.timings().restart_pause + WireTime(frame_size));
  });
}

void FirmwareUpdater::TimerRanOut() {
  try {
    switch (phase_) {
      case Phase::kRestartPause: {
        phase_ = Phase::kBlocks;
        clock_.start();
        const std::optional<Bytes> first = transfer_->NextBlock();
        if (first) SendBlock(*first);
        ReportProgress(transfer_->Progress());
        break;
      }
      case Phase::kBlocks:
        Step(true, false);
        break;
      case Phase::kEndPause: {
        const Bytes end = BuildBootFrame(kBootEnd, EndFramePayload());
        session_.SendFrame(end);
        release_pause_ = session_.timings().release_pause + WireTime(end.size());
        Finish(UpdateEnd::kDone);
        break;
      }
      case Phase::kReleasePause:
        phase_ = Phase::kIdle;
        emit Released();
        break;
      case Phase::kIdle:
      case Phase::kRestarting:
        break;
    }
  } catch (...) {
    Fail(std::current_exception());
  }
}

void FirmwareUpdater::Step(bool time_up, bool ack_seen) {
  try {
    const BootTransfer::Pass pass = transfer_->WaitPass(time_up, ack_seen);
    if (pass.resend) {
      ++resends_;
      SendBlock(transfer_->BlockPayload());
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
      SendBlock(*block);
      ReportProgress(transfer_->Progress());
      return;
    }
    ReportProgress(transfer_->Progress());
    ReportProgress(100);
    phase_ = Phase::kEndPause;
    timer_.start(session_.timings().end_pause);
  } catch (...) {
    Fail(std::current_exception());
  }
}

void FirmwareUpdater::SendBlock(std::span<const uint8_t> payload) {
  session_.SendFrame(BuildBootFrame(kBootDataBlock, payload));
  timer_.start(session_.timings().block_ack_timeout);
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
  if (done > 0 && nanoseconds > 0) {
    const double bytes_per_second = static_cast<double>(done) * 1e9 / static_cast<double>(nanoseconds);
    progress.bytes_per_second = bytes_per_second;
    progress.seconds_left = static_cast<double>(payload - done) / bytes_per_second;
  }
  emit Progressed(progress);
}

void FirmwareUpdater::Finish(UpdateEnd end) {
  timer_.stop();
  phase_ = end == UpdateEnd::kLineLost ? Phase::kIdle : Phase::kReleasePause;
  emit Finished(end);
  // Started only once Finished is handled: a box shown there comes before
  // the pause, as the technician expects.
  if (phase_ == Phase::kReleasePause) timer_.start(release_pause_);
}

void FirmwareUpdater::Fail(std::exception_ptr failure) {
  ReportTo(failures_, failure);
  if (phase_ != Phase::kIdle) Finish(UpdateEnd::kLineLost);
}

}  // namespace kvx
