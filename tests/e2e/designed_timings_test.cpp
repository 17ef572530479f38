// The only tests that wait the designed times: the window built as the
// program builds it, and each wait seen on the unit's side of the line to
// last at least its designed length. A slow machine only makes them longer,
// so nothing bounds them from above.
#include <QCheckBox>
#include <chrono>
#include <optional>

#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

using sim::Clock;

class DesignedTimingsTest : public UnitWindowTest {
 protected:
  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    timings = Timings{};
    unit->WithModel([](sim::DeviceModel& model) { model.SetTracing(true); });
  }

  // When the unit took each frame that `is` picks, in order.
  std::vector<Clock::time_point> TakenAt(const std::function<bool(const Bytes&)>& is) {
    std::vector<Clock::time_point> at;
    for (const sim::TraceLine& line : unit->WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
      if (line.what == "RX" && is(line.bytes)) at.push_back(line.at);
    }
    return at;
  }

  static bool IsBootFrame(const Bytes& frame, uint8_t kind) {
    return frame.size() >= 2 && frame[0] == 0x4D && frame[1] == kind;
  }
};

// The restart's pause before the first block, the pause before the end
// frame, the pause before the window lets the line go, and the close wait
// before it reads the unit back.
TEST_F(DesignedTimingsTest, UpdatePausesLastTheirDesignedLengths) {
  ConnectToUnit();
  unit->WithModel([](sim::DeviceModel& model) { model.TakeTrace(); });

  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(2 * 128))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == QStringLiteral("ROZŁĄCZONY"); }, kWaitMs));
  const Clock::time_point released = Clock::now();

  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  ASSERT_TRUE(ReadBack("0.12"));
  Clock::time_point restart{};
  std::vector<Clock::time_point> blocks;
  Clock::time_point end{};
  std::optional<Clock::time_point> read_back;
  for (const sim::TraceLine& line : unit->WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
    if (line.what != "RX") continue;
    if (IsBootFrame(line.bytes, 0x65)) {
      blocks.push_back(line.at);
    } else if (IsBootFrame(line.bytes, 0x66)) {
      end = line.at;
    } else if (blocks.empty()) {
      restart = line.at;  // the last Modbus request before the blocks
    } else if (!read_back) {
      read_back = line.at;  // the first question once the unit is let go
    }
  }
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_GE(blocks.front() - restart, timings.restart_pause);
  EXPECT_GE(end - blocks.back(), timings.end_pause);
  EXPECT_GE(released - end, timings.release_pause);
  // The read-back connects again once the port has closed after STOP's wait.
  ASSERT_TRUE(read_back.has_value());
  EXPECT_GE(*read_back - end, timings.release_pause + timings.close_wait);
}

// Two reads clicked together at a silent unit: the second goes out once the
// first's answer time is up.
TEST_F(DesignedTimingsTest, TheNextRequestWaitsOutTheAnswerTime) {
  ConnectToUnit();
  unit->WithModel([](sim::DeviceModel& model) {
    model.TakeTrace();
    sim::Faults faults;
    faults.silent_from_frame = model.frames_received() + 1;
    model.SetFaults(faults);
  });
  const uint64_t before = FramesTheUnitTook();
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  QTest::mouseClick(readInputsButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return FramesTheUnitTook() >= before + 2; }, kWaitMs));

  const std::vector<Clock::time_point> requests = TakenAt([](const Bytes&) { return true; });
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_GE(requests[1] - requests[0], timings.answer_time);
}

// The automatic reading's turns come one reading period apart: the nth
// read after the box is ticked comes n - 1 periods after it at the soonest
// (the timer keeps its beat, so single gaps may be a little shorter).
TEST_F(DesignedTimingsTest, AutomaticReadingTakesItsPeriod) {
  ConnectToUnit();
  unit->WithModel([](sim::DeviceModel& model) { model.TakeTrace(); });
  const Clock::time_point ticked = Clock::now();
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForMoreFrames(6));
  QTest::mouseClick(autoReadBox, Qt::LeftButton);

  const std::vector<Clock::time_point> reads = TakenAt([](const Bytes&) { return true; });
  ASSERT_GE(reads.size(), 6u);
  for (size_t n = 1; n < reads.size(); ++n) {
    EXPECT_GE(reads[n] - ticked, static_cast<int>(n) * timings.auto_read_period) << n;
  }
}

}  // namespace
}  // namespace kvx
