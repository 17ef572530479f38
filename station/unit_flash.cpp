/*
 * Takes one unit through question, update, return, end-of-line check and the operator's
 * confirmation, and turns how it went into texts and exit codes. Start may ask the unit first;
 * StartUpdate hands the file to an updater, whose Finished records the outcome and whose Released
 * acts on it; CameBack, Checked and Confirm then carry the flow on. The stages share one end
 * record, filled in as they pass, and one presence watcher, whose answers mean something else once
 * the update has started. The run closes through End, which lets only the first end count.
 */
#include "station/unit_flash.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "bootloader/boot_transfer.h"
#include "locale/unit_texts.h"
#include "session/session.h"
#include "station/failure_of.h"
#include "station/unit_link.h"

namespace kvx {
namespace {

// A failure's message without the port it begins with: the port has a
// field of its own wherever the message goes with a unit's line.
QString WithoutPort(const StationFailure& failure, const QString& port) {
  // For port "COM3", "COM3: no answer" becomes "no answer"; a message that does not begin this way
  // is returned whole.
  const QString prefix = port + QStringLiteral(": ");
  return failure.message().startsWith(prefix) ? failure.message().mid(prefix.size()) : failure.message();
}

QString StepText(const CheckStep& step) {
  switch (step.kind) {
    case CheckStep::Kind::kDisplay:
      return QCoreApplication::translate("station", "888 on the display");
    case CheckStep::Kind::kLed:
      return step.state == 1 ? QCoreApplication::translate("station", "LED %1 green").arg(step.index)
                             : QCoreApplication::translate("station", "LED %1 red").arg(step.index);
    case CheckStep::Kind::kOutputs: {
      // Indexed by output number less one, so the step's index must be 1 to 3.
      static const char* const kNames[] = {"PK1", "PK2", "12V"};
      return QCoreApplication::translate("station", "output %1 on").arg(QLatin1String(kNames[step.index - 1]));
    }
    case CheckStep::Kind::kOff:
      return QCoreApplication::translate("station", "the LEDs and outputs off");
    case CheckStep::Kind::kInputs:
      return QCoreApplication::translate("station", "the inputs");
  }
  return {};
}

}  // namespace

// Four hex digits at least, padded with zeros, in lower case: 255 gives "0x00ff".
QString InputsText(uint16_t inputs) { return QStringLiteral("0x%1").arg(inputs, 4, 16, QLatin1Char('0')); }

QString CheckFailureText(const CheckEnd& end, std::optional<uint16_t> expected_inputs) {
  const QString step = end.step ? StepText(*end.step) : QString();
  switch (end.result) {
    case CheckEnd::Result::kPassed:
      return {};
    case CheckEnd::Result::kUnanswered:
      return QCoreApplication::translate("station", "the end-of-line check failed: no answer to %1").arg(step);
    case CheckEnd::Result::kRefused:
      return QCoreApplication::translate("station", "the end-of-line check failed: %1 refused (exception %2)")
          .arg(step)
          .arg(end.exception_code.value_or(0));
    case CheckEnd::Result::kLineLost:
      return QCoreApplication::translate("station", "the end-of-line check failed: the line was lost at %1").arg(step);
    case CheckEnd::Result::kWrongInputs:
      return QCoreApplication::translate("station", "the end-of-line check failed: the inputs read %1, expected %2")
          .arg(end.inputs ? InputsText(*end.inputs) : QStringLiteral("?"),
               expected_inputs ? InputsText(*expected_inputs) : QStringLiteral("?"));
  }
  return {};
}

// An interruption outranks a failure, and a failure outranks the check's. result(), error() and
// cause() test in the same order and must keep to it, or one end would be told in two ways.
StationExit UnitFlashEnd::exit() const {
  if (interrupted) return StationExit::kBrokenOff;
  if (failure) return failure->code();
  return check_failure ? check_failure->code() : StationExit::kDone;
}

QString UnitFlashEnd::result() const {
  if (interrupted) return QStringLiteral("interrupted");
  if (failure || check_failure) return QStringLiteral("failed");
  return already ? QStringLiteral("already") : QStringLiteral("done");
}

QString UnitFlashEnd::error() const {
  if (interrupted) return {};
  if (failure) return failure->error();
  return check_failure ? check_failure->error() : QString();
}

QString UnitFlashEnd::cause() const {
  if (interrupted) return {};
  if (failure) return failure->cause();
  return check_failure ? check_failure->cause() : QString();
}

// Tells of the update alone, whatever came later: a unit that took all its blocks but failed its
// check gives "done" here and "failed" from result(). Empty when no update began.
QString UnitFlashEnd::update() const {
  if (!update_begun) return {};
  if (update_done) return QStringLiteral("done");
  if (interrupted) return QStringLiteral("interrupted");
  return failure ? failure->error() : QString();
}

QString UnitFlashEnd::message(const QString& port) const {
  if (interrupted) {
    if (!update_begun) return QCoreApplication::translate("station", "broken off before the update began");
    // While asking or updating, the block count below says where the unit stands; the later stages
    // have their own words, since the update is done by then.
    switch (stage) {
      case FlashStage::kAsking:
      case FlashStage::kUpdating:
        break;
      case FlashStage::kComingBack:
        return QCoreApplication::translate("station", "broken off while the unit was asked to come back");
      case FlashStage::kChecking:
        return QCoreApplication::translate("station", "broken off during the end-of-line check");
      case FlashStage::kConfirming:
        return QCoreApplication::translate("station",
                                           "broken off while the operator was asked to confirm the end-of-line check");
    }
    return QCoreApplication::translate("station", "broken off after block %1 of %2; the unit waits in its bootloader")
        .arg(block)
        .arg(blocks);
  }
  return told() ? WithoutPort(*told(), port) : QString();
}

bool UnitFlashEnd::port_failed() const {
  return !interrupted && told() && told()->error() == QLatin1String(error_code::kPortFailed);
}

// A lost port is told by the stage it was lost in, which the failure's own message does not use;
// other ends keep their message.
QString UnitFlashEnd::reason(const QString& port) const {
  if (!port_failed()) return message(port);
  switch (stage) {
    case FlashStage::kAsking:
      return QCoreApplication::translate("station", "the port was lost before the update began");
    case FlashStage::kUpdating:
      return QCoreApplication::translate("station", "the port was lost during the update, after block %1 of %2")
          .arg(block)
          .arg(blocks);
    case FlashStage::kComingBack:
      return QCoreApplication::translate("station", "the port was lost while the unit was asked to come back");
    case FlashStage::kChecking:
      return QCoreApplication::translate("station", "the port was lost during the end-of-line check");
    case FlashStage::kConfirming:
      return QCoreApplication::translate("station",
                                         "the port was lost while the operator was asked to confirm the check");
  }
  return message(port);
}

// The version is held as hundredths in one byte: "1.23" gives 123 and "2.55" gives 255, while
// "2.56" would not fit and gives nothing. Two decimals are required, so "1.5" gives nothing too.
std::optional<uint8_t> FirmwareVersionOf(const QString& text) {
  static const QRegularExpression kVersion(QStringLiteral("^([0-9])\\.([0-9]{2})$"));
  const QRegularExpressionMatch match = kVersion.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int version = match.captured(1).toInt() * 100 + match.captured(2).toInt();
  if (version > 255) return std::nullopt;
  return static_cast<uint8_t>(version);
}

UnitFlash::UnitFlash(UnitLink& link, const Bytes& file, const VerifyOptions& verify)
    : link_(link), file_(file), verify_(verify) {
  // Counted before anything is sent, so an end at any stage can say "of how many".
  end_.blocks = BootTransfer(file_).BlockCount();
  connect(&link_, &UnitLink::Failed, this, [this](const StationFailure& failure) { End(failure); });
}

UnitFlash::~UnitFlash() = default;

// Runs work and ends the flash with the failure FailureFrom makes of it, if any, under the link's
// port name.
template <typename Work>
void UnitFlash::EndOnFailure(Work&& work) {
  if (const std::optional<StationFailure> failure = FailureFrom(link_.port_name(), std::forward<Work>(work)))
    End(failure);
}

void UnitFlash::Start(Approach approach) {
  clock_.start();
  presence_ = std::make_unique<UnitPresence>(link_.session(), link_);
  // This handler serves both the question before the update and the wait after it; updating_ tells
  // them apart.
  connect(presence_.get(), &UnitPresence::Answered, this, [this](const DeviceInfo& device) {
    if (updating_) {
      CameBack(device);
      return;
    }
    end_.firmware_before = device.firmware_version;
    // Nothing is sent to the unit in this case: it counts as verified, with the same version
    // before and after, and no end-of-line check is run.
    if (RunsTheExpectedVersion(device)) {
      end_.already = true;
      end_.verified = true;
      end_.firmware_after = device.firmware_version;
      End(std::nullopt);
      return;
    }
    StartUpdate(Approach::kAsk);
  });
  connect(presence_.get(), &UnitPresence::GaveUp, this, [this] {
    // Silence before the update is no failure: the update is tried anyway, and its own
    // acknowledgements decide.
    if (!updating_) {
      StartUpdate(Approach::kAsk);
      return;
    }
    const Timings& timings = link_.session().timings();
    End(WithLastCause(
        StationFailure(StationExit::kNoAnswer, error_code::kNotBack,
                       link_.port_name() + ": " +
                           QCoreApplication::translate(
                               "station", "the unit did not come back after the update (no answer for %1 s)")
                               .arg(static_cast<double>(timings.comeback_limit.count()) / 1000.0)),
        link_.session()));
  });
  if (approach == Approach::kLookInBootloader) {
    // Stays false until a block is acknowledged; the port counts a look as a unit only if this has
    // turned true.
    found_ = false;
    StartUpdate(approach);
    return;
  }
  // Without verifying, no version is asked for, neither here nor after the update.
  if (!verify_.verify) {
    StartUpdate(approach);
    return;
  }
  // One question, with the link's retries, before the restart request.
  EndOnFailure([this] {
    presence_->AwaitAnswer(
        {link_.session().timings().comeback_period, std::chrono::milliseconds(0), link_.session().Attempts()});
  });
}

bool UnitFlash::RunsTheExpectedVersion(const DeviceInfo& device) const {
  // force only keeps a matching unit from being skipped; CameBack still compares the version
  // afterwards. Without an expected version no unit is skipped.
  return verify_.expected_version && !verify_.force && device.firmware_version == *verify_.expected_version;
}

void UnitFlash::StartUpdate(Approach approach) {
  if (over_) return;
  // Set before the updater starts, since from here on an answer means the unit came back and
  // giving up means it did not.
  updating_ = true;
  end_.stage = FlashStage::kUpdating;
  updater_ = std::make_unique<FirmwareUpdater>(link_.session());
  connect(updater_.get(), &FirmwareUpdater::Progressed, this, [this](const UpdateProgress& progress) {
    // Kept up to date so that an end at any moment can name the last block acknowledged.
    end_.block = progress.blocks_acknowledged;
    end_.resends = progress.resends;
    // The first acknowledged block proves a unit is there. Found goes out before Progressed, so
    // the port has already taken the unit when its progress arrives.
    if (!found_ && progress.blocks_acknowledged > 0) {
      found_ = true;
      emit Found();
    }
    emit Progressed(progress);
  });
  connect(updater_.get(), &FirmwareUpdater::Finished, this, [this](UpdateEnd end) { UpdateFinished(end); });
  connect(updater_.get(), &FirmwareUpdater::Released, this, [this] {
    // The link may have failed, and End been called, before the updater let the line go.
    if (over_) return;
    // Told only now that the line is free again for whoever follows.
    if (failed_update_) {
      End(failed_update_);
      return;
    }
    if (!verify_.verify) {
      End(std::nullopt);
      return;
    }
    emit Verifying();
    EndOnFailure([this] { presence_->AwaitComeback(); });
  });
  EndOnFailure([this, approach] {
    if (approach == Approach::kLookInBootloader) {
      updater_->StartLooking(file_);
    } else {
      updater_->Start(file_);
    }
    // Read after the start: if starting throws, this is not reached, and the end tells of an
    // update that never began.
    end_.update_begun = updater_->Running();
  });
}

void UnitFlash::UpdateFinished(UpdateEnd end) {
  if (end == UpdateEnd::kDone) {
    // From here on End files a failure as the check's, and messages stop counting blocks.
    end_.update_done = true;
    end_.stage = FlashStage::kComingBack;
  }
  // The block named is the one after the last acknowledged: with 12 of 40 acknowledged it is block
  // 13, and the cap keeps 40 of 40 from reading as block 41.
  if (end != UpdateEnd::kNoAnswer) return;
  // Nothing heard, neither the restart's echo nor a block's "!": most often
  // nobody is at the address asked.
  const QString told =
      end_.block == 0 && !updater_->RestartAnswered()
          ? QCoreApplication::translate("station", "no answer to the restart request at address %1; the update failed")
                .arg(link_.address().value())
          : QCoreApplication::translate("station", "block %1 of %2 was not acknowledged; the update failed")
                .arg(std::min(end_.block + 1, end_.blocks))
                .arg(end_.blocks);
  // Only kept here; the Released handler ends the flash with it.
  failed_update_ = StationFailure(StationExit::kNoAnswer, error_code::kNoAnswer, link_.port_name() + ": " + told);
}

void UnitFlash::CameBack(const DeviceInfo& device) {
  end_.firmware_after = device.firmware_version;
  // Checked even when the update was forced. Without an expected version, any answer counts as
  // having come back well.
  if (verify_.expected_version && device.firmware_version != *verify_.expected_version) {
    End(StationFailure(
        StationExit::kUnitFailed, error_code::kWrongVersion,
        link_.port_name() + ": " +
            QCoreApplication::translate("station", "the unit runs firmware %1 after the update, not %2")
                .arg(FirmwareVersionText(device.firmware_version), FirmwareVersionText(*verify_.expected_version))));
    return;
  }
  // Set before the end-of-line check, so a unit that fails the check still counts as verified.
  end_.verified = true;
  if (verify_.check) {
    Check();
    return;
  }
  End(std::nullopt);
}

void UnitFlash::Check() {
  end_.stage = FlashStage::kChecking;
  emit Checking();
  check_ = std::make_unique<UnitCheck>(link_.model(), link_.session().timings(), verify_.expected_inputs);
  connect(check_.get(), &UnitCheck::Finished, this, [this](const CheckEnd& end) { Checked(end); });
  EndOnFailure([this] { check_->Start(); });
}

void UnitFlash::Checked(const CheckEnd& end) {
  // Provisional when the operator is to be asked: Confirm replaces it with the operator's verdict.
  end_.check_passed = end.passed();
  end_.inputs = end.inputs;
  // The flash stays open here with no timer of its own; Confirm, BreakOff or a failed link ends
  // it.
  if (end.passed() && verify_.confirm) {
    awaiting_confirmation_ = true;
    end_.stage = FlashStage::kConfirming;
    emit AwaitingConfirmation();
    return;
  }
  if (end.passed()) {
    End(std::nullopt);
    return;
  }
  const StationFailure failure(
      end.result == CheckEnd::Result::kUnanswered ? StationExit::kNoAnswer : StationExit::kUnitFailed,
      error_code::kCheckFailed, link_.port_name() + ": " + CheckFailureText(end, verify_.expected_inputs));
  // Only silence gets the session's last cause added; a refusal, a lost line or wrong inputs
  // already say what went wrong.
  End(end.result == CheckEnd::Result::kUnanswered ? WithLastCause(failure, link_.session()) : failure);
}

void UnitFlash::Confirm(bool seen_working) {
  // The flag is cleared as it is read, so a second press, or one made before the question, does
  // nothing.
  if (!std::exchange(awaiting_confirmation_, false) || over_) return;
  end_.check_passed = seen_working;
  if (seen_working) {
    End(std::nullopt);
    return;
  }
  End(StationFailure(
      StationExit::kUnitFailed, error_code::kCheckFailed,
      link_.port_name() + ": " +
          QCoreApplication::translate("station", "the end-of-line check failed: the operator saw something not work")));
}

void UnitFlash::BreakOff() {
  if (over_) return;
  // Nothing more goes out: the unit stays where it stands.
  updater_.reset();
  // An update that failed already is told as it ended.
  if (failed_update_) {
    // Reached between the updater's Finished and Released: with the updater gone, Released will
    // not come to tell this failure.
    End(failed_update_);
    return;
  }
  // Set before End, whose Over signal makes the port read the record at once.
  end_.interrupted = true;
  End(std::nullopt);
}

void UnitFlash::End(const std::optional<StationFailure>& failure) {
  // The first end wins: a link failing after a finished check, or during the stops below, cannot
  // change the result or emit Over twice.
  if (over_) return;
  over_ = true;
  if (presence_) presence_->Stop();
  // A check broken off leaves the unit as it stood. Let go once the signal
  // that may have ended it has returned.
  if (check_) {
    check_->Stop();
    check_.release()->deleteLater();
  }
  // Counted from Start, so the question, the wait for the unit's return and the operator's answer
  // are included.
  end_.seconds = static_cast<double>(clock_.elapsed()) / 1000.0;
  if (failure) {
    // Once the update is done, what follows is the check's failure.
    if (end_.update_done) {
      // This takes in a unit that stayed away or came back with the wrong version, not just a
      // failed check.
      end_.check_failure = failure;
    } else {
      end_.failure = failure;
    }
  }
  // Last, because the receiver reads the finished record inside this signal and may let the flash
  // go.
  emit Over();
}

}  // namespace kvx
