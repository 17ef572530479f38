// A firmware update from a real file into the virtual unit, over the real
// serial port: the unit's image is what the file carries.
#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

const QString kDone = QStringLiteral("information: Aktualizacja zakonczona");

// The window lets the line go as STOP does: the port closes after the close
// wait.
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
  EXPECT_TRUE(PortClosesAfterStop(port));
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
  EXPECT_TRUE(PortClosesAfterStop(port));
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

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA", "beep",
                                          "error: Brak odpowiedzi z KVX, aktualizacja nieudana"}));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);
  EXPECT_EQ(UnitImage(), old_image);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(PortClosesAfterStop(port));
}

// The adapter pulled in the middle of an update, on the real port, while
// the technician reads the loss's box (a modal box lets the update's timers
// run): one report, nothing more written, the dialog closes itself as after
// a failure, and the window is disconnected.
TEST_F(UnitWindowTest, LineLostMidUpdateIsReportedOnceAndTheDialogEndsAsAfterAFailure) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // The version read, the read of the LEDs, outputs and inputs, the
    // restart request, then blocks 0 to 7 of 12: the line goes at block 7.
    faults.hang_up_at_frame = 3 + 8;
    model.SetFaults(faults);
    model.SetListenTime(std::chrono::seconds(10));
  });
  const int reading_ms =
      static_cast<int>(2 * (timings.block_ack_timeout + timings.end_pause + timings.release_pause).count());
  desktop.on_box = [&] {
    if (desktop.events.last().startsWith("error")) QTest::qWait(reading_ms);
  };
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(12 * 128))));

  const QStringList boxes = desktop.Boxes();
  ASSERT_EQ(boxes.size(), 3) << boxes.join(" | ").toStdString();
  EXPECT_EQ(boxes.mid(0, 2), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA"}));
  EXPECT_TRUE(boxes[2].startsWith("error: Connection lost on com port ")) << boxes[2].toStdString();
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_FALSE(port.Connected());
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
  EXPECT_TRUE(PortClosesAfterStop(port));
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
