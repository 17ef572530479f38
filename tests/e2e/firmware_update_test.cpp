// A firmware update from a real file into the virtual unit, over the real
// serial port: the unit's image is what the file carries.
#include <QRegularExpression>

#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/support/update_boxes.h"

namespace kvx {
namespace {

const QString kWarning = kUpdateWarningBox;
const QString kDone = kUpdateDoneBox;

// After a failed update the window lets the line go as STOP does: the port
// closes after the close wait.
bool PortClosesAfterStop(const WatchedPorts& port) {
  return QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs);
}

TEST_F(UnitWindowTest, MoreThan256BlocksReachTheUnitWhole) {
  const Bytes payload = PayloadOf(300 * 128 + 57);
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA",
                                          "information: Aktualizacja zakonczona"}));
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(ReadBack("0.12"));
}

// The unit started with every Nth "!" lost on the line: each loss is made
// good by a resend and the image arrives whole.
struct DroppedAcknowledgementCase {
  const char* name;
  unsigned drop_every_nth_ack;
  unsigned acks_lost;  // of the six blocks' acknowledgements, resends' included
};

class DroppedAcknowledgementTest : public UnitWindowTest,
                                   public testing::WithParamInterface<DroppedAcknowledgementCase> {};

TEST_P(DroppedAcknowledgementTest, IsMadeGoodByResends) {
  const Bytes payload = PayloadOf(5 * 128 + 10);
  unit->WithModel([nth = GetParam().drop_every_nth_ack](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.drop_every_nth_ack = nth;
    model.SetFaults(faults);
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA", kDone}));
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  // Three Modbus requests (the version, the LEDs, outputs and inputs, the
  // restart), six blocks, the end frame, and a resend for each
  // acknowledgement lost.
  EXPECT_GE(unit->WithModel([](const sim::DeviceModel& model) { return model.frames_received(); }),
            3u + 6u + 1u + GetParam().acks_lost);
  EXPECT_TRUE(ReadBack("0.12"));
}

INSTANTIATE_TEST_SUITE_P(Faults, DroppedAcknowledgementTest,
                         testing::Values(
                             // The third and the sixth.
                             DroppedAcknowledgementCase{"EveryThird", 3, 2},
                             // The first answer to every block after the first.
                             DroppedAcknowledgementCase{"EverySecond", 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every "!" lost: the first block is given up after its resends, the unit
// keeps its old image, and the window still lets the line go.
TEST_F(UnitWindowTest, EveryAcknowledgementLostEndsTheUpdateWithoutSuccess) {
  const Bytes old_image = UnitImage();
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.drop_every_nth_ack = 1;
    model.SetFaults(faults);
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(2 * 128))));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", kWarning, "beep", NoAnswerBox(1, 2)}));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);
  EXPECT_EQ(UnitImage(), old_image);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(PortClosesAfterStop(port));
}

// The adapter pulled in the middle of an update, on the real port: nothing
// more written, the dialog closes itself as after a failure, the window is
// disconnected, and then one box tells it all, even to a technician who
// reads it for longer than the update's pauses.
TEST_F(UnitWindowTest, LineLostMidUpdateIsToldInOneBoxOnceTheDialogHasClosed) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // The version read, the read of the display, LEDs, outputs and inputs,
    // the restart request, then blocks 0 to 7 of 12: the line goes at block 7.
    faults.hang_up_at_frame = 3 + 8;
    model.SetFaults(faults);
    model.SetListenTime(std::chrono::seconds(10));
  });
  const int reading_ms =
      static_cast<int>(2 * (timings.block_ack_timeout + timings.end_pause + timings.release_pause).count());
  QStringList seen_with_the_box;
  desktop.on_box = [&] {
    if (!desktop.events.last().startsWith("error")) return;
    seen_with_the_box << statusBox->text() << (ShownDialog<FirmwareDialog>(*main) ? "dialog" : "no dialog");
    QTest::qWait(reading_ms);
  };
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(12 * 128))));

  EXPECT_EQ(
      desktop.Boxes(),
      (QStringList{"beep", kWarning, "beep",
                   LineLostBox(7, 12, "Connection lost on com port " + QString::fromStdString(unit->port_path()))}));
  // Nothing stands behind the box: the dialog is gone, the window
  // disconnected.
  EXPECT_EQ(seen_with_the_box, (QStringList{"ROZŁĄCZONY", "no dialog"}));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_FALSE(port.Connected());
}

// The unit loses its power after three blocks: nothing comes back from it.
// One box says which block went unacknowledged, where the unit may be and
// what to do; the window lets the line go and reads nothing back.
TEST_F(UnitWindowTest, APowerCutMidUpdateIsToldInOneBox) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // The version read, START's read, the restart request, blocks 0 to 2.
    faults.silent_from_frame = 3 + 3 + 1;
    model.SetFaults(faults);
    model.SetListenTime(std::chrono::seconds(10));
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(6 * 128))));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", kWarning, "beep", NoAnswerBox(4, 6)}));
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(PortClosesAfterStop(port));
  // Longer than a read-back would take to connect again.
  QTest::qWait(static_cast<int>(2 * (timings.close_wait + timings.comeback_period).count()));
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(desktop.Boxes().size(), 4);
}

// After a done update the unit starts its new firmware: the window connects
// again by itself, asks for the version until the unit answers and reads it
// as START does. The traffic view shows the reads; no box but the dialog's.
TEST_F(UnitWindowTest, ADoneUpdateEndsWithTheUnitReadBack) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.version_after_update = 13;
    model.SetFaults(faults);
    HoldDisplay(model);
  });
  ConnectToUnit();
  trafficViewBox->click();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(2 * 128))));

  // The dialog ended as designed: the window is disconnected.
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  ASSERT_TRUE(ReadBack("0.13"));
  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", kWarning, kDone}));
  EXPECT_EQ(displayNumberBox->text(), "263");
  const QStringList traffic = trafficView->toPlainText().split('\n');
  const QStringList after_update = traffic.mid(traffic.lastIndexOf("TX: 4D,66,01,4B,FF,") + 1);
  // The question for the version, answered, then START's reads.
  EXPECT_EQ(
      after_update.filter(QRegularExpression("^TX: ")),
      (QStringList{"TX: 01,03,00,64,00,01,C5,D5,", "TX: 01,03,00,64,00,01,C5,D5,", "TX: 01,03,00,01,00,04,15,C9,"}))
      << after_update.join(" | ").toStdString();
  EXPECT_TRUE(after_update.contains("RX: 01,03,02,0D,00,BC,D4,")) << after_update.join(" | ").toStdString();
}

// A unit that never comes back from its bootloader: asked for its version
// for as long as the limit, then one box says so and what to try.
TEST_F(UnitWindowTest, AUnitThatDoesNotComeBackAfterTheUpdateGetsOneBox) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_after_update = true;
    model.SetFaults(faults);
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(2 * 128))));

  ASSERT_TRUE(QTest::qWaitFor([&] { return desktop.Boxes().size() == 4; }, kWaitMs));
  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", kWarning, kDone, NotBackBox("0.5")}));
  EXPECT_EQ(firmwareVersionLabel->text(), "x:xx");
  // Connected to a unit that does not answer.
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("BRAK ODP."));
  EXPECT_EQ(ColorOf(statusBox, ColorRole::kBox), kSilentColor);
}

// A block's "!" that comes after its timeout, so that the block goes out
// twice and the answer to the copy overtakes it; with or without the next
// block then lost on the line. The late "!" must not stand for that block.
// With the next block lost, the late "!" comes while the copy's answer
// leaves room for answers still owed.
struct LateAnswerCase {
  const char* name;
  std::chrono::milliseconds delay;
  std::optional<uint64_t> lost_data_frame;
};

class LateAcknowledgementTest : public UnitWindowTest, public testing::WithParamInterface<LateAnswerCase> {};

TEST_P(LateAcknowledgementTest, UpdateEndsWithTheWholeImageOrWithoutSuccess) {
  const Bytes payload = PayloadOf(3 * 128 - 10);
  // The late "!" that comes after the wait for answers owed still comes
  // before the end frame.
  timings.end_pause = 2 * timings.block_ack_timeout;
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // Data frames: block 0, block 1 (answered late), block 1 again, block 2.
    faults.late_answer_to_data_frame = 2;
    faults.late_answer_delay = GetParam().delay;
    faults.lost_data_frame = GetParam().lost_data_frame;
    model.SetFaults(faults);
    // A loaded machine stretches the window's timers: the bootloader must
    // not give up listening meanwhile.
    model.SetListenTime(std::chrono::seconds(10));
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_TRUE(desktop.Boxes().contains(kDone)) << desktop.Boxes().join(" | ").toStdString();
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  EXPECT_TRUE(ReadBack("0.12"));
}

INSTANTIATE_TEST_SUITE_P(Faults, LateAcknowledgementTest,
                         testing::Values(
                             // After the resend's answer and the wait for answers owed.
                             LateAnswerCase{"LateAnswerAlone",
                                            QuickTimings().block_ack_timeout * 3 / 2 + QuickTimings().owed_answer_time,
                                            std::nullopt},
                             // Between the resend and the end of the wait for answers owed.
                             LateAnswerCase{"LateAnswerThenTheNextBlockLost",
                                            QuickTimings().block_ack_timeout + QuickTimings().owed_answer_time / 2, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
