// The end-of-line check against the virtual unit: what the unit is shown,
// in order, and how a check that fails says where.
#include "station/unit_check.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <optional>
#include <utility>
#include <vector>

#include "registers/register_map.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_model.h"
#include "tests/support/failure_log.h"
#include "tests/support/quick_timings.h"
#include "tests/support/spin_until.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 20000;

class UnitCheckTest : public testing::Test {
 protected:
  sim::VirtualUnit unit;
  FailureLog failures;
  Session session{MakePort, failures, QuickTimings()};
  UnitModel model{session, failures};
  void SetUp() override {
    unit.WithModel([](sim::DeviceModel& device) { device.state().inputs = 0x0181; });
    session.SwitchPort(QString::fromStdString(unit.port_path()));
    session.Open();
  }

  // Runs the check to its end, noting the unit's registers at each step.
  CheckEnd Check(std::optional<uint16_t> expected_inputs) {
    UnitCheck check(model, QuickTimings(), expected_inputs);
    std::optional<CheckEnd> ended;
    QObject::connect(&check, &UnitCheck::Finished, [&ended](const CheckEnd& end) { ended = end; });
    check.Start();
    EXPECT_TRUE(SpinUntil([&] { return ended.has_value(); }, kPatienceMs));
    return ended.value_or(CheckEnd{CheckEnd::Result::kLineLost});
  }
};

// Register and value of every write sent, in order; a read as its register
// and 0xFFFF.
std::vector<std::pair<int, int>> Sent(const std::vector<Bytes>& frames) {
  std::vector<std::pair<int, int>> sent;
  for (const Bytes& frame : frames) {
    const int reg = frame.at(2) << 8 | frame.at(3);
    sent.emplace_back(reg, frame.at(1) == 16 ? (frame.at(7) << 8 | frame.at(8)) : 0xFFFF);
  }
  return sent;
}

TEST_F(UnitCheckTest, ShowsEveryLightAndOutputInTurnEndsWithThemOffAndReadsTheInputs) {
  std::vector<Bytes> frames;
  QObject::connect(&session, &Connection::Traffic, [&frames](const TrafficEvent& event) {
    if (event.kind == TrafficKind::kSent) frames.push_back(event.bytes);
  });
  const CheckEnd end = Check(0x0181);
  EXPECT_TRUE(end.passed());
  EXPECT_EQ(end.inputs, 0x0181);
  std::vector<std::pair<int, int>> expected{{1, 0x0378}};  // 888, three digits
  for (int led = 0; led < 8; ++led) {
    expected.emplace_back(2, 1 << (2 * led));  // green
    expected.emplace_back(2, 2 << (2 * led));  // red
  }
  expected.insert(expected.end(), {{3, OutputWord(true, false, false)},
                                   {3, OutputWord(false, true, false)},
                                   {3, OutputWord(false, false, true)},
                                   {2, 0},
                                   {3, 0},
                                   {4, 0xFFFF}});
  EXPECT_EQ(Sent(frames), expected);
  EXPECT_EQ(unit.WithModel([](sim::DeviceModel& device) { return device.state().display; }), 0x0378);
}

TEST_F(UnitCheckTest, InputsOtherThanExpectedFailTheCheckWithWhatWasRead) {
  const CheckEnd end = Check(0x0101);
  EXPECT_EQ(end.result, CheckEnd::Result::kWrongInputs);
  EXPECT_EQ(end.inputs, 0x0181);
  EXPECT_EQ(end.step, CheckStep{CheckStep::Kind::kInputs});
}

TEST_F(UnitCheckTest, WithoutAnExpectationAnyInputsPass) { EXPECT_TRUE(Check(std::nullopt).passed()); }

// A unit that falls silent in the middle fails the check at that step.
TEST_F(UnitCheckTest, AUnitThatFallsSilentFailsAtTheStepItMissed) {
  unit.WithModel([](sim::DeviceModel& device) {
    sim::Faults faults;
    faults.silent_from_frame = device.frames_received() + 4;
    device.SetFaults(faults);
  });
  const CheckEnd end = Check(std::nullopt);
  EXPECT_EQ(end.result, CheckEnd::Result::kUnanswered);
  EXPECT_EQ(end.step, (CheckStep{CheckStep::Kind::kLed, 2, 1}));
}

}  // namespace
}  // namespace kvx
