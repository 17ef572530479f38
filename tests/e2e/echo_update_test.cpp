// A 64 KiB firmware update over a line that gives back every frame: each
// block's echo comes before its "!", and the image still arrives whole.
#include "bootloader/firmware_file.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

// The largest file there is: 64 KiB less one byte, 512 blocks.
TEST_F(UnitWindowTest, UpdateOverAnEchoingLineArrivesWhole) {
  const Bytes payload = PayloadOf(kFirmwareMaxSize - 4);
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.echo = true;
    model.SetFaults(faults);
    // The update's pauses are timers, which a loaded machine stretches.
    model.SetListenTime(std::chrono::seconds(10));
  });
  ConnectToUnit();

  UpdateFirmware(WriteFirmware(FirmwareFileOf(payload)));

  EXPECT_EQ(desktop.Boxes(), (QStringList{"beep", "warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA",
                                          "information: Aktualizacja zakonczona"}));
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  EXPECT_EQ(UnitImage(), PaddedToBlocks(payload));
  EXPECT_TRUE(ReadBack("0.12"));
}

}  // namespace
}  // namespace kvx
