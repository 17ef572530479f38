// The virtual unit's inputs changed while it runs: by a pattern that steps
// with time, or by a command typed on kvx-sim's standard input. On the line
// register 4 stays read-only.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "sim/device_model.h"
#include "sim/input_commands.h"
#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"

namespace kvx::sim {
namespace {

using std::chrono::milliseconds;

// Register 4 as the unit answers a read of it at the time given: "01 81".
std::string InputsRead(DeviceModel& model, Clock::time_point at) {
  const std::string answer = AnswerTo(model, FromHex("01 03 00 04 00 01 C5 CB"), at);
  return answer.size() < 20 ? "no answer: " + answer : answer.substr(9, 5);
}

struct PatternCase {
  const char* name;
  InputsPattern::Kind kind;
  const char* read;  // register 4 at steps 0, 1, 2, 8, 9, 256 and 511, "|" between
};

class InputsPatternTest : public testing::TestWithParam<PatternCase> {};

// Read half-way through each step, and once a little before the pattern
// began (its first step).
TEST_P(InputsPatternTest, StepsWithTime) {
  DeviceModel model;
  constexpr milliseconds kPeriod{250};
  model.SetInputsPattern(InputsPattern(GetParam().kind, kPeriod, kStart));
  std::string read = InputsRead(model, kStart - milliseconds(10));
  for (const int step : {1, 2, 8, 9, 256, 511}) {
    read += "|" + InputsRead(model, kStart + step * kPeriod + kPeriod / 2);
  }
  EXPECT_EQ(read, GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Patterns, InputsPatternTest,
                         testing::Values(PatternCase{"walk_one_at_a_time_fab_last", InputsPattern::Kind::kWalk,
                                                     "00 01|00 02|00 04|01 00|00 01|00 10|00 80"},
                                         PatternCase{"count_in_binary_fab_the_top_bit", InputsPattern::Kind::kCount,
                                                     "00 00|00 01|00 02|00 08|00 09|01 00|01 FF"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
  const char* name;
  const char* typed;
  bool done;
  const char* reply;
  const char* read;  // register 4 afterwards, read 1.3 s after the command
};

class InputCommandTest : public testing::TestWithParam<CommandCase> {};

// From inputs 0x0181 (IN1, IN8, FAB), each line alone.
TEST_P(InputCommandTest, ChangesTheInputsAndSaysWhatTheyAre) {
  DeviceModel model;
  model.state().inputs = 0x0181;
  const CommandReply reply = ApplyInputCommand(GetParam().typed, model, kStart);
  EXPECT_EQ(reply.done, GetParam().done);
  EXPECT_EQ(reply.text, GetParam().reply);
  EXPECT_EQ(InputsRead(model, kStart + milliseconds(1300)), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, InputCommandTest,
    testing::Values(
        CommandCase{"inputs_as_a_word", "inputs 0x0012", true, "inputs 0x0012: IN2 IN5 active", "00 12"},
        CommandCase{"inputs_in_decimal", "  inputs   258 ", true, "inputs 0x0102: IN2 FAB active", "01 02"},
        CommandCase{"none_active", "inputs 0", true, "inputs 0x0000: none active", "00 00"},
        CommandCase{"one_input_on", "input 3 on", true, "inputs 0x0185: IN1 IN3 IN8 FAB active", "01 85"},
        CommandCase{"one_input_off", "input 8 off", true, "inputs 0x0101: IN1 FAB active", "01 01"},
        CommandCase{"fab_off", "input fab off", true, "inputs 0x0081: IN1 IN8 active", "00 81"},
        CommandCase{"a_walk_of_its_own_pace", "pattern walk 500", true, "inputs walk, a step every 500 ms", "00 04"},
        CommandCase{"a_count_each_second", "pattern count", true, "inputs count, a step every 1000 ms", "00 01"},
        CommandCase{"an_empty_line_does_nothing", "", true, "", "01 81"},
        CommandCase{"unknown", "outputs 1", false, "'outputs 1' is no command; type help", "01 81"},
        CommandCase{"too_many_words", "inputs 1 2", false, "'inputs 1 2' is no command; type help", "01 81"},
        CommandCase{"no_number", "inputs many", false, "inputs: 'many' is not a number", "01 81"},
        CommandCase{"beyond_the_register", "inputs 0x10000", false, "inputs: must be from 0 to 65535", "01 81"},
        CommandCase{"no_such_input", "input 9 on", false, "input: must be from 1 to 8", "01 81"},
        CommandCase{"neither_on_nor_off", "input 2 yes", false, "'yes': say on or off", "01 81"},
        CommandCase{"no_such_pattern", "pattern zigzag", false,
                    "pattern: 'zigzag' is no pattern: say walk, count or off", "01 81"}),
    [](const auto& info) { return std::string(info.param.name); });

// A command while a pattern runs: "pattern off" holds the step reached, and
// one input set starts from it too.
TEST(InputCommandTest, APatternStoppedHoldsTheInputsItReached) {
  DeviceModel model;
  ASSERT_TRUE(ApplyInputCommand("pattern walk 100", model, kStart).done);
  EXPECT_EQ(ApplyInputCommand("pattern off", model, kStart + milliseconds(250)).text, "inputs 0x0004: IN3 active");
  EXPECT_EQ(InputsRead(model, kStart + milliseconds(900)), "00 04");
  ASSERT_TRUE(ApplyInputCommand("pattern count 100", model, kStart + milliseconds(1000)).done);
  EXPECT_EQ(ApplyInputCommand("input fab on", model, kStart + milliseconds(1350)).text,
            "inputs 0x0103: IN1 IN2 FAB active");
  EXPECT_EQ(InputsRead(model, kStart + milliseconds(5000)), "01 03");
}

// However the inputs change, the line may not write them.
TEST(InputCommandTest, TheLineStillMayNotWriteTheInputs) {
  DeviceModel model;
  ASSERT_TRUE(ApplyInputCommand("pattern walk", model, kStart).done);
  EXPECT_EQ(AnswerTo(model, "01 10 00 04 00 01 02 00 01 66 14"), "01 90 02 CD C1");
}

}  // namespace
}  // namespace kvx::sim
