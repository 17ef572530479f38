#include "bootloader/boot_transfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "bootloader/boot_frame.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Every block acknowledged before its timeout.
struct PlainRun {
  std::vector<Bytes> payloads;
  std::vector<int> progress;
};

PlainRun RunAcknowledged(const Bytes& file) {
  BootTransfer transfer(file);
  PlainRun run;
  while (std::optional<Bytes> block = transfer.NextBlock()) {
    run.payloads.push_back(*block);
    EXPECT_TRUE(transfer.WaitPass(BootTransfer::kAckTimeoutTicks - 1, true).leave_wait);
    run.progress.push_back(transfer.Progress());
  }
  EXPECT_TRUE(transfer.Succeeded());
  return run;
}

struct PlanCase {
  const char* name;
  size_t payload_size;
  std::vector<int> progress;  // empty: not checked
};

class BlockPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(BlockPlanTest, SendsThePayloadInNumberedPaddedBlocks) {
  const PlanCase& c = GetParam();
  const Bytes payload = PayloadOf(c.payload_size);
  const PlainRun run = RunAcknowledged(FirmwareFileOf(payload));

  // Whole blocks only, and never an empty one after a full last block.
  ASSERT_EQ(run.payloads.size(), (c.payload_size + kBootBlockSize - 1) / kBootBlockSize);
  Bytes sent;
  for (size_t i = 0; i < run.payloads.size(); ++i) {
    ASSERT_EQ(run.payloads[i].size(), 1 + kBootBlockSize);
    EXPECT_EQ(run.payloads[i][0], static_cast<uint8_t>(i)) << "block " << i;
    sent.insert(sent.end(), run.payloads[i].begin() + 1, run.payloads[i].end());
  }
  // Neither the magic nor the check byte goes out: the data are the payload
  // and 0xFF padding, nothing else.
  Bytes expected = payload;
  expected.resize(run.payloads.size() * kBootBlockSize, 0xFF);
  EXPECT_EQ(sent, expected);

  if (!c.progress.empty()) {
    EXPECT_EQ(run.progress, c.progress);
  }
  for (int p : run.progress) EXPECT_LT(p, 100);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BlockPlanTest,
    testing::Values(PlanCase{"OnePayloadByte", 1, {20}},
                    PlanCase{"TwoHundredFiftySevenPayloadBytes", 257, {49, 98, 98}},
                    PlanCase{"PayloadAMultipleOf128", 256, {49, 98}},
                    PlanCase{"MoreThan256BlocksWrapTheNumber", 300 * 128, {}},
                    PlanCase{"LargestFile", 65531, {}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

TEST(BootTransfer, FiveByteFileSendsTheOneExampleFrame) {
  const PlainRun run = RunAcknowledged(FromHex("6B 76 78 12 77"));
  ASSERT_EQ(run.payloads.size(), 1u);
  std::string padding;
  for (int i = 0; i < 127; ++i) padding += " FF";
  EXPECT_EQ(ToHex(BuildBootFrame(kBootDataBlock, run.payloads[0])), "4D 65 81 00 12" + padding + " C6");
}

TEST(BootTransfer, RefusesSizesOutsideTheDesignRange) {
  for (size_t size : {0u, 4u, 65536u}) {
    EXPECT_THROW(BootTransfer(Bytes(size, 0x00)), std::invalid_argument) << size;
  }
}

// One pass of the wait, after some resends of the same block.
struct PassCase {
  const char* name;
  int resends_before;
  uint16_t ack_timer;
  bool ack_seen;
  BootTransfer::Pass expected;
};

class WaitPassTest : public testing::TestWithParam<PassCase> {};

TEST_P(WaitPassTest, HandlesTheTimeoutBeforeTheAcknowledgement) {
  const PassCase& c = GetParam();
  BootTransfer transfer(FirmwareFileOfSize(5));
  ASSERT_TRUE(transfer.NextBlock());
  for (int i = 0; i < c.resends_before; ++i) ASSERT_TRUE(transfer.WaitPass(0, false).resend);
  EXPECT_EQ(transfer.WaitPass(c.ack_timer, c.ack_seen), c.expected);
  EXPECT_EQ(transfer.Failed(), c.expected.give_up);
  EXPECT_EQ(transfer.Succeeded(), c.expected.leave_wait && !c.expected.give_up);
}

using P = BootTransfer::Pass;
INSTANTIATE_TEST_SUITE_P(
    Passes, WaitPassTest,
    testing::Values(PassCase{"TimerRunningNoAck", 0, 5, false, P{}},
                    PassCase{"AckBeforeTheTimeout", 0, 1, true, P{.leave_wait = true}},
                    PassCase{"TimeoutResends", 0, 0, false, P{.resend = true}},
                    PassCase{"AckWithTheTimeoutIsTakenAfterTheResendWhoseAnswerIsThenOwed", 0, 0, true,
                             P{.resend = true, .restart_timer = true}},
                    PassCase{"FifthResendIsStillAllowed", 4, 0, false, P{.resend = true}},
                    PassCase{"TimeoutWithTheBudgetSpentFails", 5, 0, false,
                             P{.give_up = true, .leave_wait = true}},
                    PassCase{"AckWithTheTimeoutAndTheBudgetSpentStillFails", 5, 0, true,
                             P{.give_up = true, .leave_wait = true}},
                    PassCase{"AckBeforeTheTimeoutWithTheBudgetSpentIsTakenAndFiveMoreAreOwed", 5, 1, true,
                             P{.restart_timer = true}}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// The transfer against a unit on a tick clock. The nth data frame sent (from
// 1) reaches the unit, which stores its block and answers "!" the given
// number of ticks later, or is lost on the line (nullopt). Answers leave the
// unit in order, so one can wait behind a late one; answers that arrive in
// the same tick make one "!" for the wait, as two receive events within one
// processing of messages do. AckTimer counts down once per tick, and the wait
// passes once per tick, as the window's 100 ms timer wakes it.
using AnswerScript = std::function<std::optional<int>(int frame)>;

struct TimedRun {
  std::vector<std::string> sent;  // "tick 0: block 0"
  bool succeeded = false;
  bool failed = false;
  int progress = 0;
  size_t blocks = 0;            // in the file
  std::set<int> blocks_stored;  // by the unit, counted from 0 without wrapping
};

TimedRun RunOnTicks(const Bytes& file, const AnswerScript& answer_after) {
  BootTransfer transfer(file);
  TimedRun run;
  int tick = 0;
  int frames = 0;
  int block_index = -1;
  int last_answer_at = 0;
  uint16_t ack_timer = 0;
  std::multiset<int> answers_at;
  const auto send = [&](const Bytes& payload) {
    run.sent.push_back("tick " + std::to_string(tick) + ": block " + std::to_string(payload[0]));
    ack_timer = BootTransfer::kAckTimeoutTicks;
    const std::optional<int> after = answer_after(++frames);
    if (!after) return;
    run.blocks_stored.insert(block_index);
    last_answer_at = std::max(tick + *after, last_answer_at);
    answers_at.insert(last_answer_at);
  };
  while (std::optional<Bytes> block = transfer.NextBlock()) {
    ++block_index;
    send(*block);
    for (;;) {
      ++tick;
      if (ack_timer != 0) --ack_timer;
      const bool ack_seen = answers_at.erase(tick) != 0;
      const BootTransfer::Pass pass = transfer.WaitPass(ack_timer, ack_seen);
      if (pass.resend) send(transfer.BlockPayload());
      if (pass.restart_timer) ack_timer = BootTransfer::kQuietTicks;
      if (pass.leave_wait) break;
    }
  }
  run.blocks = static_cast<size_t>(block_index + 1);
  run.succeeded = transfer.Succeeded();
  run.failed = transfer.Failed();
  run.progress = transfer.Progress();
  return run;
}

AnswerScript AnswerAfterOneTickUnless(std::function<bool(int)> lost) {
  return [lost = std::move(lost)](int frame) { return lost(frame) ? std::nullopt : std::optional<int>(1); };
}

std::vector<std::string> Sends(std::initializer_list<std::string> lines) { return lines; }

// The unit may have stored the first copy and lost only its answer: the next
// block waits until that answer, if it is only late, can no longer come.
TEST(BootTransferOnTicks, LostAcknowledgementIsAnsweredByAResendTenTicksLater) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), AnswerAfterOneTickUnless([](int frame) { return frame == 1; }));
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 31: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, FiveResendsForEveryBlockRenewedAtEachBlock) {
  // Frames 1-5 (block 0) and 7-11 (block 1) are lost: five resends each.
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200),
                                    AnswerAfterOneTickUnless([](int frame) { return frame != 6 && frame < 12; }));
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0", "tick 71: block 1", "tick 81: block 1",
                             "tick 91: block 1", "tick 101: block 1", "tick 111: block 1", "tick 121: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, SixthSilenceOfOneBlockEndsTheTransfer) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), AnswerAfterOneTickUnless([](int frame) { return frame <= 6; }));
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0"}));
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 128 * 100 / 204);
}

TEST(BootTransferOnTicks, FailureInTheFinalBlockIsNoSuccess) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), AnswerAfterOneTickUnless([](int frame) { return frame >= 2; }));
  ASSERT_EQ(run.sent.size(), 7u);
  EXPECT_EQ(run.sent.back(), "tick 51: block 1");
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 200 * 100 / 204);
}

// A late "!" for the first copy of block 0 must not acknowledge block 1,
// whose only copy was lost: block 1 goes out again and reaches the unit.
TEST(BootTransferOnTicks, LateAnswerOfAResentBlockNeverAcknowledgesTheNextBlock) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) -> std::optional<int> {
    if (frame == 1) return 15;            // block 0, answered after its timeout
    if (frame == 2) return 6;             // its copy, answered right after that
    if (frame == 3) return std::nullopt;  // block 1, lost on the line
    return 1;
  });
  // Block 1 goes out only once both answers are in, at ticks 15 and 16.
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 16: block 1", "tick 26: block 1"}));
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.blocks_stored, (std::set<int>{0, 1}));
}

TEST(BootTransferOnTicks, BothAnswersOfATwiceSentBlockLetTheNextBlockGoAtOnce) {
  // The answer comes with the timeout: the block goes out once more, and its
  // second answer follows a tick later.
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) -> std::optional<int> {
    return frame == 1 ? 10 : 1;
  });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 11: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

// Any mix of lost frames and answers up to two timeouts late: the transfer
// may fail, but it never succeeds with a block the unit did not store.
TEST(BootTransferOnTicks, NeverSucceedsWithABlockTheUnitDidNotStore) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    const AnswerScript answer_after = [&](int) -> std::optional<int> {
      if (std::bernoulli_distribution(0.2)(random)) return std::nullopt;
      const bool late = std::bernoulli_distribution(0.3)(random);
      return std::uniform_int_distribution<int>(late ? 6 : 1, late ? 2 * BootTransfer::kAckTimeoutTicks : 5)(random);
    };
    const size_t payload = std::uniform_int_distribution<size_t>(1, 4 * 128)(random);
    const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + payload), answer_after);
    if (run.succeeded) {
      EXPECT_EQ(run.blocks_stored.size(), run.blocks) << "seed " << seed << ": " << testing::PrintToString(run.sent);
    }
    ASSERT_FALSE(HasFailure()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kvx
