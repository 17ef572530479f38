#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "link/bytes.h"
#include "link/response_receiver.h"
#include "registers/unit_request.h"

namespace kvx {

class BootTransfer;
class LineLease;
class Session;

// Where an update stands, for the window's gauge and kvxctl's bar alike.
struct UpdateProgress {
  size_t blocks_acknowledged = 0;
  size_t blocks = 0;
  unsigned resends = 0;
  // Over the blocks so far; nullopt until one is acknowledged.
  std::optional<double> bytes_per_second;
  // The blocks still to send at that rate, and what is still to come of the
  // designed pauses (before the end frame, and the last one): once the
  // blocks are in, it counts down through the pauses.
  std::optional<double> seconds_left;
  int gauge = 0;  // 0 to 100
};

// How an update ended.
enum class UpdateEnd {
  kDone,      // every block acknowledged and the end frame sent
  kNoAnswer,  // a block stayed unacknowledged after its resends
  kLineLost,  // the port failed before the end frame; reported once, by whoever watches the session
};

// One firmware update through the unit's bootloader, on the session's line:
// the restart request, a pause while the unit restarts, the blocks one at a
// time with their resends, a pause, the end frame, and a last pause before
// the line may be let go. The update holds the session's line from Start to
// Released (Session::LeaseLine): the automatic reading stops, and nothing
// else is sent meanwhile. Every wait is a timer. The window's dialog and
// kvxctl both drive it.
class FirmwareUpdater : public QObject {
  Q_OBJECT

 public:
  // A frame the port refuses ends the update as kLineLost, the refusal
  // reported by the session as any refused write is; so it ends when the
  // session's line is lost, before the end frame, and nothing more is
  // written then. Finished is the one end, whatever went wrong.
  explicit FirmwareUpdater(Session& session);
  ~FirmwareUpdater() override;

  // file: the whole firmware file, 5 to 65,535 bytes (std::invalid_argument
  // otherwise, before anything is sent). When the port refuses the restart
  // request at once, the update does not begin (Running() stays false; the
  // session has reported the failure). A refusal later ends it kLineLost.
  void Start(std::span<const uint8_t> file);
  // As Start, but the first block is sent once, without resends: a look for
  // a unit that may be waiting in its bootloader. Nobody is there when it
  // ends kNoAnswer with no block acknowledged.
  void StartLooking(std::span<const uint8_t> file);
  bool Running() const { return phase_ != Phase::kIdle; }
  // The last update's blocks, and how many of them the unit acknowledged:
  // what a failure's report says of how far it got. 0 before any update.
  size_t Blocks() const;
  size_t BlocksAcknowledged() const;
  // Whether the unit echoed the last update's restart request: it heard it,
  // whatever became of the blocks after it. Nothing waits for that answer.
  bool RestartAnswered() const { return restart_answered_; }

 signals:
  // The blocks begin (nothing acknowledged yet), after each block's wait,
  // after each resend, at 100 once every block is in, and then once a
  // time_left_step through the pauses of a done update.
  void Progressed(const kvx::UpdateProgress& progress);
  // The end frame went out, or the update failed.
  void Finished(kvx::UpdateEnd end);
  // The release pause after Finished, whatever the end: the line may go
  // (after a lost line it is gone already), and the update is over.
  void Released();

 private:
  enum class Phase { kIdle, kRestarting, kRestartPause, kBlocks, kEndPause, kReleasePause };

  void Begin(std::span<const uint8_t> file, uint8_t first_block_resends);
  void HearRestartAnswer(const Bytes& chunk);
  bool BeforeEndFrame() const;
  void StartPause(std::chrono::milliseconds pause);
  void LineGone();
  bool WriteFrame(const Bytes& frame);
  void Step(bool time_up, bool ack_seen);
  void TimerRanOut();
  bool SendBlock(std::span<const uint8_t> payload);
  void ReportProgress(int gauge);
  std::chrono::milliseconds PausesToCome() const;
  void Finish(UpdateEnd end);

  Session& session_;
  std::unique_ptr<LineLease> lease_;  // from Start to Released
  std::unique_ptr<BootTransfer> transfer_;
  std::optional<UnitRequest> restart_;
  ResponseReceiver restart_answer_;
  bool restart_answered_ = false;
  Phase phase_ = Phase::kIdle;
  QTimer timer_;
  QElapsedTimer clock_;  // from the first block
  // Over the blocks so far; the pauses after them keep it.
  std::optional<double> bytes_per_second_;
  // The pause running, for the time left; and its countdown's ticks.
  std::chrono::milliseconds pause_{0};
  QElapsedTimer pause_clock_;
  QTimer countdown_;
  unsigned resends_ = 0;
  // From the end frame, or from the failure, to Released.
  std::chrono::milliseconds release_pause_{0};
};

}  // namespace kvx
