// A firmware update from a real file into the virtual unit, over the real
// serial port: the unit's image is what the file carries.
#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

TEST_F(UnitWindowTest, MoreThan256BlocksReachTheUnitWhole) {
  const Bytes payload = PayloadOf(300 * 128 + 57);
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA",
                                          "information: Aktualizacja zakonczona"}));
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(ui().Edit_logon->text(), QStringLiteral("ROZŁĄCZONY"));
}

TEST_F(UnitWindowTest, EveryThirdAcknowledgementLostIsMadeGoodByResends) {
  const Bytes payload = PayloadOf(5 * 128 + 10);
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.drop_every_nth_ack = 3;
    model.SetFaults(faults);
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_TRUE(desktop.Boxes().contains("information: Aktualizacja zakonczona")) << desktop.Boxes().join(" | ").toStdString();
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  // Two Modbus requests, six blocks, the end frame, and a resend for each
  // acknowledgement lost (the third and the sixth).
  EXPECT_GE(unit->WithModel([](const sim::DeviceModel& model) { return model.frames_received(); }), 2u + 6u + 1u + 2u);
  EXPECT_FALSE(port.Connected());
}

// A block's "!" that comes after its timeout, so that the block goes out
// twice and the answer to the copy overtakes it; with or without the next
// block then lost on the line. The late "!" must not stand for that block.
struct LateAnswerCase {
  const char* name;
  std::optional<uint64_t> lost_data_frame;
};

class LateAcknowledgementTest : public UnitWindowTest, public testing::WithParamInterface<LateAnswerCase> {};

TEST_P(LateAcknowledgementTest, UpdateEndsWithTheWholeImageOrWithoutSuccess) {
  const Bytes payload = PayloadOf(3 * 128 - 10);
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // Data frames: block 0, block 1 (answered late), block 1 again, block 2.
    faults.late_answer_to_data_frame = 2;
    faults.late_answer_delay = std::chrono::milliseconds(1500);
    faults.lost_data_frame = GetParam().lost_data_frame;
    model.SetFaults(faults);
    // Resends wait on the window's ticks, which a loaded machine stretches:
    // the bootloader must not give up listening meanwhile.
    model.SetListenTime(std::chrono::seconds(10));
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_TRUE(desktop.Boxes().contains("information: Aktualizacja zakonczona")) << desktop.Boxes().join(" | ").toStdString();
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  EXPECT_FALSE(port.Connected());
}

INSTANTIATE_TEST_SUITE_P(Faults, LateAcknowledgementTest,
                         testing::Values(LateAnswerCase{"LateAnswerAlone", std::nullopt},
                                         LateAnswerCase{"LateAnswerThenTheNextBlockLost", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
