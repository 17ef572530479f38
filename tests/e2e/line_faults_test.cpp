// A bad day on the line, end to end: the real serial port, the window and the
// virtual unit misbehaving in one way per row. Each row says what the window
// must show, not only that nothing crashed.
#include <QCheckBox>
#include <functional>

#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

// The unit's display: codes 1, 0, 0 and the number 263.
constexpr uint16_t kDisplay = 0x0507;

enum class Run { kAutomaticReading, kUpdate };

struct FaultRow {
  const char* name;
  Run run;
  std::function<void(sim::Faults&)> fault;
  int error_boxes;  // boxes the technician must see, each exactly once
  bool shown;       // automatic reading: the display reaches the window
  bool updated;     // update: "Aktualizacja zakonczona" with the whole image
};

class LineFaultTest : public UnitWindowTest, public testing::WithParamInterface<FaultRow> {
 protected:
  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    unit->WithModel([](sim::DeviceModel& model) {
      model.state().display = kDisplay;
      sim::Faults faults;
      GetParam().fault(faults);
      model.SetFaults(faults);
      // The update's pauses and resends are timers, which a loaded machine
      // stretches: the bootloader must not give up listening meanwhile.
      model.SetListenTime(std::chrono::seconds(10));
    });
  }

  int ErrorBoxes() const {
    int count = 0;
    for (const QString& box : desktop.Boxes()) count += box.startsWith("error: ") ? 1 : 0;
    return count;
  }

  // Every value the window shows is one the unit holds, or the window's own
  // before any answer came.
  void ExpectNoWrongValue() {
    EXPECT_TRUE(displayNumberBox->text().isEmpty() || displayNumberBox->text() == "263")
        << displayNumberBox->text().toStdString();
    if (displayNumberBox->text() == "263") {
      EXPECT_EQ(digit1Box->currentIndex(), 1);
      EXPECT_EQ(digit2Box->currentIndex(), 0);
      EXPECT_EQ(digit3Box->currentIndex(), 0);
    }
    EXPECT_TRUE(firmwareVersionLabel->text() == "x:xx" || firmwareVersionLabel->text() == "0.12")
        << firmwareVersionLabel->text().toStdString();
  }

  void ReadAutomatically() {
    Start();
    QTest::mouseClick(startButton, Qt::LeftButton);
    autoReadBox->setChecked(true);
    const FaultRow& row = GetParam();
    if (row.shown) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "263"; }, kWaitMs));
    }
    if (row.error_boxes > 0) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return ErrorBoxes() > 0; }, kWaitMs));
    }
    // A dozen reads more, and time for a flood of boxes to show: after a
    // hang-up the unit takes no more, and the window would have read a
    // dozen times meanwhile.
    if (!unit->WithModel([](const sim::DeviceModel& model) { return model.line_closed(); })) {
      EXPECT_TRUE(WaitForMoreFrames(12));
    } else {
      QTest::qWait(static_cast<int>(12 * (timings.auto_read_period + timings.answer_time).count()));
    }
    EXPECT_EQ(displayNumberBox->text() == "263", row.shown);
  }

  void Update() {
    const Bytes payload = PayloadOf(5 * 128 + 10);
    ConnectToUnit();
    UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));
    const bool success = desktop.Boxes().contains("information: Aktualizacja zakonczona");
    EXPECT_EQ(success, GetParam().updated) << desktop.Boxes().join(" | ").toStdString();
    if (success) {
      ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
      EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
    } else {
      // No image with a block missing was taken.
      EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);
    }
    // After an update the window disconnects as STOP does; a lost line has
    // closed the port already.
    EXPECT_TRUE(WaitForPortClosed());
    EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  }
};

TEST_P(LineFaultTest, WindowShowsOnlyWhatHappened) {
  if (GetParam().run == Run::kAutomaticReading) {
    ReadAutomatically();
  } else {
    Update();
  }
  ExpectNoWrongValue();
  EXPECT_EQ(ErrorBoxes(), GetParam().error_boxes) << desktop.Boxes().join(" | ").toStdString();
}

using std::chrono::milliseconds;
constexpr auto kAuto = Run::kAutomaticReading;
constexpr auto kUpdate = Run::kUpdate;

INSTANTIATE_TEST_SUITE_P(
    Faults, LineFaultTest,
    testing::Values(
        // Later than the reading period, within the answer time.
        FaultRow{
            "AnswersLaterThanTheReadingPeriod", kAuto,
            [](sim::Faults& f) { f.answer_delay = (QuickTimings().auto_read_period + QuickTimings().answer_time) / 2; },
            0, true, false},
        FaultRow{"AnswersSplitAtRandom", kAuto,
                 [](sim::Faults& f) {
                   f.split = sim::SplitMode::kRandom;
                   f.split_seed = 7;
                   f.chunk_gap = milliseconds(3);
                 },
                 0, true, false},
        FaultRow{"AnswersOneByteAtATime", kAuto,
                 [](sim::Faults& f) {
                   f.split = sim::SplitMode::kOneByte;
                   f.chunk_gap = milliseconds(1);
                 },
                 0, true, false},
        FaultRow{"NoiseBeforeAnswers", kAuto,
                 [](sim::Faults& f) {
                   f.noise_before_answer = {0xFF, 0x00, 0x7E};
                 },
                 0, true, false},
        FaultRow{"StrayByteAfterAnswers", kAuto, [](sim::Faults& f) { f.noise_after_answer = {0x00}; }, 0, true, false},
        FaultRow{"AnswersFromAnotherUnitAddress", kAuto, [](sim::Faults& f) { f.answer_from_address = 7; }, 0, false,
                 false},
        // The version read (frame 1), the read of the LEDs, outputs and inputs
        // and the first automatic read are answered.
        FaultRow{"UnitThatStopsAnswering", kAuto, [](sim::Faults& f) { f.silent_from_frame = 4; }, 0, true, false},
        FaultRow{"HangUpDuringAutomaticReading", kAuto, [](sim::Faults& f) { f.hang_up_at_frame = 4; }, 1, true, false},
        // Frames: the version read, the read of the LEDs, outputs and inputs,
        // the restart request, then the blocks.
        FaultRow{"HangUpInTheMiddleOfAnUpdate", kUpdate, [](sim::Faults& f) { f.hang_up_at_frame = 5; }, 1, false,
                 false},
        FaultRow{"EveryThirdAcknowledgementDropped", kUpdate, [](sim::Faults& f) { f.drop_every_nth_ack = 3; }, 0,
                 false, true},
        FaultRow{"BadSumAnsweredBySilence", kUpdate, [](sim::Faults& f) { f.bad_sum_data_frame = 2; }, 0, false, true},
        // Data frames: block 0, block 1 (its "!" held), block 1 again (its
        // "!" overtakes the held one), block 2 (lost), block 2 again. The
        // held "!" still comes within the wait for answers owed to block 1.
        FaultRow{"LateAcknowledgementOvertakenThenABlockLost", kUpdate,
                 [](sim::Faults& f) {
                   f.late_answer_to_data_frame = 2;
                   f.late_answer_delay = QuickTimings().block_ack_timeout + QuickTimings().owed_answer_time / 2;
                   f.lost_data_frame = 4;
                 },
                 0, false, true},
        // The held "!" comes after that wait, while block 2 (lost) waits: it
        // is taken for block 2, the unit refuses block 3 out of order, and
        // the update ends without success rather than with a block missing.
        FaultRow{"AcknowledgementLaterThanTheOwedAnswerTimeThenABlockLost", kUpdate,
                 [](sim::Faults& f) {
                   f.late_answer_to_data_frame = 2;
                   f.late_answer_delay = QuickTimings().block_ack_timeout * 3 / 2 + QuickTimings().owed_answer_time;
                   f.lost_data_frame = 4;
                 },
                 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
