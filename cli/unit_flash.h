#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "cli/cli_failure.h"
#include "link/bytes.h"
#include "session/firmware_updater.h"
#include "session/unit_presence.h"

namespace kvx {

class UnitLink;

// Whether an update is followed by asking the unit what it runs, and what it
// should run then.
struct VerifyOptions {
  bool verify = false;
  std::optional<uint8_t> expected_version;  // 12 stands for 0.12
};

// How one unit's update ended.
struct UnitFlashEnd {
  std::optional<CliFailure> failure;  // the update failed
  // The update was done, and then the unit did not come back, or came back
  // with another version than expected.
  std::optional<CliFailure> check_failure;
  bool verified = false;
  std::optional<uint8_t> firmware_before;  // none when it did not answer
  std::optional<uint8_t> firmware_after;
  unsigned resends = 0;
  double seconds = 0;

  ExitCode code() const;
  // done, or the failed update's stable code.
  QString result() const;
  // What went wrong, as told: empty when nothing did.
  QString message() const;
};

// One unit's update on its link: with verifying, its version is read first
// (a unit that does not answer may wait in its bootloader: it is updated
// all the same), and after the update's last pause it is asked again until
// it comes back. Over is told once, whatever ends it.
class UnitFlash : public QObject {
  Q_OBJECT

 public:
  UnitFlash(UnitLink& link, const Bytes& file, const VerifyOptions& verify);
  ~UnitFlash() override;

  void Start();
  const UnitFlashEnd& end() const { return end_; }
  bool over() const { return over_; }

 signals:
  void Progressed(const kvx::UpdateProgress& progress);
  // The update is done; the unit is asked whether it came back.
  void Verifying();
  void Over();

 private:
  void StartUpdate();
  void UpdateFinished(UpdateEnd end);
  void CameBack(const DeviceInfo& device);
  void End(const std::optional<CliFailure>& failure);
  // Runs work; what it throws ends the update with its failure.
  template <typename Work>
  void EndOnFailure(Work&& work);

  UnitLink& link_;
  Bytes file_;
  VerifyOptions verify_;
  std::unique_ptr<FirmwareUpdater> updater_;
  std::unique_ptr<UnitPresence> presence_;
  UnitFlashEnd end_;
  UpdateProgress shown_;
  QElapsedTimer clock_;
  bool updating_ = false;
  bool update_done_ = false;  // released after its end frame; verifying
  bool over_ = false;
};

// "0.12" as the unit's version byte 12; none when the text is no version
// the unit can hold (a digit, a point and two digits, at most 2.55).
std::optional<uint8_t> FirmwareVersionOf(const QString& text);

}  // namespace kvx
