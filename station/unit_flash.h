#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "link/bytes.h"
#include "session/firmware_updater.h"
#include "session/unit_presence.h"
#include "station/failure.h"
#include "station/unit_check.h"

namespace kvx {

class UnitLink;

// Whether an update is followed by asking the unit what it runs, and what it
// should run then.
struct VerifyOptions {
  bool verify = false;
  std::optional<uint8_t> expected_version;  // 12 stands for 0.12
  // A unit that runs the expected version already is updated all the same.
  bool force = false;
  // After a good read-back, the end-of-line check (UnitCheck), with the
  // inputs it must read when given.
  bool check = false;
  std::optional<uint16_t> expected_inputs;
  // ... and then the operator says whether he saw it all work (the station
  // screen's PASS and FAIL).
  bool confirm = false;
};

// How far a unit had come when it ended.
enum class FlashStage {
  kAsking,      // its version asked, before the update
  kUpdating,    // the restart request and the blocks
  kComingBack,  // the update done: the unit asked until it comes back
  kChecking,    // the end-of-line check
  kConfirming,  // the operator asked whether it all worked
};

// How one unit's update ended.
struct UnitFlashEnd {
  std::optional<StationFailure> failure;  // the update failed, or never began
  // The update was done, and then the unit did not come back, or came back
  // with another version than expected.
  std::optional<StationFailure> check_failure;
  bool already = false;       // it ran the expected version: not updated
  bool interrupted = false;   // broken off by a second Ctrl+C or SIGTERM
  bool update_begun = false;  // the restart request went out
  bool update_done = false;   // ... and the end frame
  size_t block = 0;           // blocks acknowledged
  size_t blocks = 0;          // in the file
  bool verified = false;
  std::optional<uint8_t> firmware_before;  // none when it did not answer
  std::optional<uint8_t> firmware_after;
  // With the end-of-line check, once it ran: whether it passed, and the
  // inputs it read.
  std::optional<bool> check_passed;
  std::optional<uint16_t> inputs;
  unsigned resends = 0;
  double seconds = 0;
  FlashStage stage = FlashStage::kAsking;

  // kDone, the failure's end, or kBrokenOff.
  StationExit exit() const;
  // Whether the unit is good: done (updated and, when asked, read back
  // right), already, failed or interrupted.
  QString result() const;
  // A failed unit's stable code; empty otherwise.
  QString error() const;
  // Why a failed unit did not answer ("silent", "garbled", ...); empty for
  // any other failure.
  QString cause() const;
  // The update's own end: done, its failure's code, or interrupted; empty
  // when none began.
  QString update() const;
  // What went wrong on the port, as told, without the port's name: empty
  // when nothing did.
  QString message(const QString& port) const;
  // Why the unit failed, in the station's language: a lost port by where
  // the unit stood (its message is the system's own words), any other
  // failure as its message; empty when it did not fail.
  QString reason(const QString& port) const;
  // The unit ended with its port's failure: the port lost (an adapter
  // pulled out), or a write to it refused.
  bool port_failed() const;

 private:
  // The failure told for the unit: the update's, else the check's.
  const std::optional<StationFailure>& told() const { return failure ? failure : check_failure; }
};

// One unit's update on its link: with verifying, its version is read first
// (a unit that does not answer may wait in its bootloader: it is updated
// all the same; one that runs the expected version already is not, unless
// forced), and after the update's last pause it is asked again until it
// comes back. Over is told once, whatever ends it.
class UnitFlash : public QObject {
  Q_OBJECT

 public:
  // How the unit is approached: asked first, or looked for in its bootloader.
  enum class Approach { kAsk, kLookInBootloader };

  UnitFlash(UnitLink& link, const Bytes& file, const VerifyOptions& verify);
  ~UnitFlash() override;

  // kLookInBootloader: no version is asked, and the first block is sent
  // once, as a look for a unit waiting in its bootloader; Found is told
  // when it is acknowledged, and without it the end means nobody is there.
  void Start(Approach approach = Approach::kAsk);
  // Ends it at once, as interrupted: nothing more is sent, and the unit is
  // left where it stands.
  void BreakOff();
  const UnitFlashEnd& end() const { return end_; }
  bool over() const { return over_; }
  // A unit is there: asked, or found in its bootloader.
  bool found() const { return found_; }
  // The operator's answer while AwaitingConfirmation: whether he saw the
  // display, every LED and output work. Ignored at any other time.
  void Confirm(bool seen_working);

 signals:
  void Progressed(const kvx::UpdateProgress& progress);
  // A look found a unit in its bootloader: its update goes on.
  void Found();
  // The update is done; the unit is asked whether it came back.
  void Verifying();
  // It came back right: the end-of-line check runs.
  void Checking();
  // The check passed as far as it can tell: the operator is asked.
  void AwaitingConfirmation();
  void Over();

 private:
  void StartUpdate(Approach approach);
  void UpdateFinished(UpdateEnd end);
  void CameBack(const DeviceInfo& device);
  void Check();
  void Checked(const CheckEnd& end);
  bool RunsTheExpectedVersion(const DeviceInfo& device) const;
  void End(const std::optional<StationFailure>& failure);
  // Runs work; what it throws ends the update with its failure.
  template <typename Work>
  void EndOnFailure(Work&& work);

  UnitLink& link_;
  Bytes file_;
  VerifyOptions verify_;
  std::unique_ptr<FirmwareUpdater> updater_;
  std::unique_ptr<UnitPresence> presence_;
  std::unique_ptr<UnitCheck> check_;
  UnitFlashEnd end_;
  // The update's own failure, told once the updater lets go of the line.
  std::optional<StationFailure> failed_update_;
  QElapsedTimer clock_;
  bool updating_ = false;
  bool found_ = true;
  bool over_ = false;
  bool awaiting_confirmation_ = false;
};

// "0x0181": the inputs as --inputs-expect takes them, FAB in the high byte.
QString InputsText(uint16_t inputs);
// Why an end-of-line check failed, in the station's language.
QString CheckFailureText(const CheckEnd& end, std::optional<uint16_t> expected_inputs);

// "0.12" as the unit's version byte 12; none when the text is no version
// the unit can hold (a digit, a point and two digits, at most 2.55).
std::optional<uint8_t> FirmwareVersionOf(const QString& text);

}  // namespace kvx
