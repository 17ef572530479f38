/*
 * Updates the firmware of one unit and, when asked to verify, checks the version it runs
 * afterwards. Start reads the version first if verifying, StartUpdate runs the updater, and the
 * updater's Released signal either ends the run or begins the wait for the unit's return. Failures
 * and success alike meet in End, which keeps the first outcome and emits Over.
 */
#include "cli/unit_flash.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include "cli/failure_of.h"
#include "cli/unit_link.h"
#include "session/session.h"
#include "session/unit_texts.h"

namespace kvx {

// End fills at most one of the two failures, so the order here only matters to a reader: the
// update's own comes first.
ExitCode UnitFlashEnd::code() const {
  if (failure) return failure->code();
  return check_failure ? check_failure->code() : kExitDone;
}

// A failed check still gives "done", since the update itself went through; code() and message()
// tell the check's failure.
QString UnitFlashEnd::result() const { return failure ? failure->error() : QStringLiteral("done"); }

QString UnitFlashEnd::message() const {
  if (failure) return failure->message();
  return check_failure ? check_failure->message() : QString();
}

std::optional<uint8_t> FirmwareVersionOf(const QString& text) {
  static const QRegularExpression kVersion(QStringLiteral("^([0-9])\\.([0-9]{2})$"));
  const QRegularExpressionMatch match = kVersion.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int version = match.captured(1).toInt() * 100 + match.captured(2).toInt();
  // 2.55 gives 2 * 100 + 55 = 255, the most a byte holds; 2.56 gives 256 and is turned down.
  if (version > 255) return std::nullopt;
  return static_cast<uint8_t>(version);
}

UnitFlash::UnitFlash(UnitLink& link, const Bytes& file, const VerifyOptions& verify)
    : link_(link), file_(file), verify_(verify) {
  connect(&link_, &UnitLink::Failed, this, [this](const CliFailure& failure) { End(failure); });
}

UnitFlash::~UnitFlash() = default;

template <typename Work>
void UnitFlash::EndOnFailure(Work&& work) {
  if (const std::optional<CliFailure> failure = FailureFrom(link_.port_name(), std::forward<Work>(work))) End(failure);
}

void UnitFlash::Start() {
  clock_.start();
  presence_ = std::make_unique<UnitPresence>(link_.session(), link_);
  if (!verify_.verify) {
    StartUpdate();
    return;
  }
  // One question, with kvxctl's retries, before the restart request.
  connect(presence_.get(), &UnitPresence::Answered, this, [this](const DeviceInfo& device) {
    // One UnitPresence asks both questions. StartUpdate sets updating_, so an answer before it is
    // the version read and one after it is the comeback.
    if (updating_) {
      CameBack(device);
      return;
    }
    end_.firmware_before = device.firmware_version;
    StartUpdate();
  });
  connect(presence_.get(), &UnitPresence::GaveUp, this, [this] {
    if (!updating_) {
      StartUpdate();
      return;
    }
    // The limit is counted in milliseconds and told in seconds: 20000 is told as 20.
    const Timings& timings = link_.session().timings();
    End(CliFailure(
        kExitNoAnswer, error_code::kNotBack,
        link_.port_name() + ": " +
            QCoreApplication::translate("kvxctl", "the unit did not come back after the update (no answer for %1 s)")
                .arg(static_cast<double>(timings.comeback_limit.count()) / 1000.0)));
  });
  EndOnFailure([this] {
    presence_->AwaitAnswer(
        {link_.session().timings().comeback_period, std::chrono::milliseconds(0), link_.session().Attempts()});
  });
}

void UnitFlash::StartUpdate() {
  // A link that failed during the version read has ended the run already; no update may start
  // after that.
  if (over_) return;
  updating_ = true;
  updater_ = std::make_unique<FirmwareUpdater>(link_.session(), link_);
  connect(updater_.get(), &FirmwareUpdater::Progressed, this, [this](const UpdateProgress& progress) {
    // Kept for UpdateFinished, which chooses its message by the blocks acknowledged.
    shown_ = progress;
    end_.resends = progress.resends;
    emit Progressed(progress);
  });
  connect(updater_.get(), &FirmwareUpdater::Finished, this, [this](UpdateEnd end) { UpdateFinished(end); });
  connect(updater_.get(), &FirmwareUpdater::Released, this, [this] {
    if (over_) return;
    if (!verify_.verify) {
      End(std::nullopt);
      return;
    }
    // Set before the comeback is awaited, so that a failure from here on lands in check_failure
    // and the update still counts as done.
    update_done_ = true;
    emit Verifying();
    EndOnFailure([this] { presence_->AwaitComeback(); });
  });
  EndOnFailure([this] { updater_->Start(file_); });
}

void UnitFlash::UpdateFinished(UpdateEnd end) {
  // Only silence ends the run from here; a finished update goes on at Released.
  if (end != UpdateEnd::kNoAnswer) return;
  // Not one block taken: the unit never started its bootloader, most often
  // as nobody is at the address asked.
  const QString told =
      shown_.blocks_acknowledged == 0
          ? QCoreApplication::translate("kvxctl", "no answer to the restart request at address %1; the update failed")
                .arg(link_.address().value())
          : QCoreApplication::translate("kvxctl", "no answer from the unit, the update failed");
  End(CliFailure(kExitNoAnswer, error_code::kNoAnswer, link_.port_name() + ": " + told));
}

void UnitFlash::CameBack(const DeviceInfo& device) {
  end_.firmware_after = device.firmware_version;
  // Without an expected version, whatever the unit answers counts as verified. With 12 expected,
  // an answer of 11 ends as kWrongVersion, and firmware_after keeps the 11.
  if (verify_.expected_version && device.firmware_version != *verify_.expected_version) {
    End(CliFailure(
        kExitRefused, error_code::kWrongVersion,
        link_.port_name() + ": " +
            QCoreApplication::translate("kvxctl", "the unit runs firmware %1 after the update, not %2")
                .arg(FirmwareVersionText(device.firmware_version), FirmwareVersionText(*verify_.expected_version))));
    return;
  }
  end_.verified = true;
  End(std::nullopt);
}

void UnitFlash::End(const std::optional<CliFailure>& failure) {
  if (over_) return;
  over_ = true;
  // Null when the link fails before Start has run.
  if (presence_) presence_->Stop();
  end_.seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
  if (failure) {
    // Once the update is done, what follows is the check's failure.
    if (update_done_) {
      end_.check_failure = failure;
    } else {
      end_.failure = failure;
    }
  }
  // Comes last because a handler may read end() at once, as StationPort does. The handler must not
  // delete this object directly, as its signal is still returning; StationPort uses deleteLater.
  emit Over();
}

}  // namespace kvx
