#include "bootloader/boot_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
  std::vector<size_t> acknowledged;  // after each block
  size_t payload_size = 0;
  size_t block_count = 0;
};

PlainRun RunAcknowledged(const Bytes& file) {
  BootTransfer transfer(file);
  PlainRun run;
  while (std::optional<Bytes> block = transfer.NextBlock()) {
    run.payloads.push_back(*block);
    EXPECT_TRUE(transfer.WaitPass(false, true).leave_wait);
    run.progress.push_back(transfer.Progress());
    run.acknowledged.push_back(transfer.BlocksAcknowledged());
  }
  EXPECT_TRUE(transfer.Succeeded());
  run.payload_size = transfer.PayloadSize();
  run.block_count = transfer.BlockCount();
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
  EXPECT_EQ(run.block_count, run.payloads.size());
  EXPECT_EQ(run.payload_size, c.payload_size);
  for (size_t i = 0; i < run.acknowledged.size(); ++i) EXPECT_EQ(run.acknowledged[i], i + 1);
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

INSTANTIATE_TEST_SUITE_P(Files, BlockPlanTest,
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

TEST(BootTransfer, RefusesSizesOutside5To65535Bytes) {
  for (size_t size : {0u, 4u, 65536u}) {
    EXPECT_THROW(BootTransfer(Bytes(size, 0x00)), std::invalid_argument) << size;
  }
}

// The tick clock of the tests below: one tick is 100 ms, and the caller's
// timer runs out when its countdown of ticks reaches 0.
constexpr std::chrono::milliseconds kTick{100};
constexpr int kAckTicks = static_cast<int>(BootTransfer::kAckTimeout / kTick);
constexpr int kOwedTicks = static_cast<int>(BootTransfer::kOwedAnswerTime / kTick);
static_assert(BootTransfer::kAckTimeout % kTick == std::chrono::milliseconds{0});
static_assert(BootTransfer::kOwedAnswerTime % kTick == std::chrono::milliseconds{0});

// One pass of the wait, after some resends of the same block.
struct PassCase {
  const char* name;
  int resends_before;
  bool time_up;
  bool ack_seen;
  BootTransfer::Pass expected;
};

class WaitPassTest : public testing::TestWithParam<PassCase> {};

TEST_P(WaitPassTest, HandlesTheTimeoutBeforeTheAcknowledgement) {
  const PassCase& c = GetParam();
  BootTransfer transfer(FirmwareFileOfSize(5));
  ASSERT_TRUE(transfer.NextBlock());
  for (int i = 0; i < c.resends_before; ++i) ASSERT_TRUE(transfer.WaitPass(true, false).resend);
  EXPECT_EQ(transfer.WaitPass(c.time_up, c.ack_seen), c.expected);
  EXPECT_EQ(transfer.Failed(), c.expected.give_up);
  const bool acknowledged = c.expected.leave_wait && !c.expected.give_up;
  EXPECT_EQ(transfer.Succeeded(), acknowledged);
  EXPECT_EQ(transfer.BlocksAcknowledged(), acknowledged ? 1u : 0u);
}

using P = BootTransfer::Pass;
INSTANTIATE_TEST_SUITE_P(Passes, WaitPassTest,
                         testing::Values(PassCase{"TimerRunningNoAck", 0, false, false, P{}},
                                         PassCase{"AckBeforeTheTimeout", 0, false, true, P{.leave_wait = true}},
                                         PassCase{"TimeoutResends", 0, true, false, P{.resend = true}},
                                         PassCase{"AckWithTheTimeoutIsTakenAfterTheResendWhoseAnswerIsThenOwed", 0,
                                                  true, true, P{.resend = true, .wait_owed = true}},
                                         PassCase{"FifthResendIsStillAllowed", 4, true, false, P{.resend = true}},
                                         PassCase{"TimeoutWithTheBudgetSpentFails", 5, true, false,
                                                  P{.give_up = true, .leave_wait = true}},
                                         PassCase{"AckWithTheTimeoutAndTheBudgetSpentStillFails", 5, true, true,
                                                  P{.give_up = true, .leave_wait = true}},
                                         PassCase{"AckBeforeTheTimeoutWithTheBudgetSpentIsTakenAndFiveMoreAreOwed", 5,
                                                  false, true, P{.wait_owed = true}}),
                         [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// One pass of the wait for answers still owed: the block was sent
// 1 + resends_before times and its first "!" is in.
class OwedPassTest : public testing::TestWithParam<PassCase> {};

TEST_P(OwedPassTest, CountsTheOwedAnswersUntilTheyComeOrTheTimeIsUp) {
  const PassCase& c = GetParam();
  BootTransfer transfer(FirmwareFileOfSize(5));
  ASSERT_TRUE(transfer.NextBlock());
  for (int i = 0; i < c.resends_before; ++i) ASSERT_TRUE(transfer.WaitPass(true, false).resend);
  ASSERT_EQ(transfer.WaitPass(false, true), P{.wait_owed = true});
  EXPECT_EQ(transfer.WaitPass(c.time_up, c.ack_seen), c.expected);
  EXPECT_FALSE(transfer.Failed());
  EXPECT_EQ(transfer.Succeeded(), c.expected.leave_wait);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, OwedPassTest,
    testing::Values(PassCase{"NothingYet", 1, false, false, P{}},
                    PassCase{"TheOneOwedAnswerEndsTheWait", 1, false, true, P{.leave_wait = true}},
                    PassCase{"TimeUpGivesTheOwedAnswerUp", 1, true, false, P{.leave_wait = true}},
                    PassCase{"AnAnswerWithTheTimeUpIsTakenAndTheWaitRenewed", 2, true, true, P{.wait_owed = true}},
                    PassCase{"OneOfTwoOwedAnswersRenewsTheWait", 2, false, true, P{.wait_owed = true}}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// The transfer against a unit on the tick clock. What becomes of the nth data
// frame sent (from 1) is scripted: lost on the line, stored with its "!" lost
// on the way back, or stored and answered. Answers leave the unit in order.
// The first copy of a block the unit takes may be answered late (the unit is
// busy); each later copy is answered as soon as it is taken, a tick after its
// send or after the answer before it, whichever is later. The wait passes once
// per tick, as the caller's timer and the "!" wake it.
enum class Line { kStored, kLost, kAnswerLost };

struct Fate {
  Line line = Line::kStored;
  int answer_after = 1;  // ticks from the send, for the first copy of a block the unit takes
};

using AnswerScript = std::function<Fate(int frame)>;

struct TimedRun {
  std::vector<std::string> sent;  // "tick 0: block 0"
  bool succeeded = false;
  bool failed = false;
  int progress = 0;
  size_t acknowledged = 0;
  size_t blocks = 0;            // in the file
  std::set<int> blocks_stored;  // by the unit, counted from 0 without wrapping
};

TimedRun RunOnTicks(const Bytes& file, const AnswerScript& script,
                    uint8_t first_block_resends = BootTransfer::kResendsPerBlock) {
  BootTransfer transfer(file, first_block_resends);
  TimedRun run;
  int tick = 0;
  int frames = 0;
  int block_index = -1;
  int last_answer_at = 0;
  int countdown = 0;
  std::set<int> answers_at;
  const auto send = [&](const Bytes& payload) {
    run.sent.push_back("tick " + std::to_string(tick) + ": block " + std::to_string(payload[0]));
    countdown = kAckTicks;
    const Fate fate = script(++frames);
    if (fate.line == Line::kLost) return;
    const bool first_taken = run.blocks_stored.insert(block_index).second;
    last_answer_at =
        first_taken ? std::max(tick + fate.answer_after, last_answer_at + 1) : std::max(tick, last_answer_at) + 1;
    if (fate.line == Line::kStored) answers_at.insert(last_answer_at);
  };
  while (std::optional<Bytes> block = transfer.NextBlock()) {
    ++block_index;
    send(*block);
    for (;;) {
      ++tick;
      if (countdown != 0) --countdown;
      const bool ack_seen = answers_at.erase(tick) != 0;
      const BootTransfer::Pass pass = transfer.WaitPass(countdown == 0, ack_seen);
      if (pass.resend) send(transfer.BlockPayload());
      if (pass.wait_owed) countdown = kOwedTicks;
      if (pass.leave_wait) break;
    }
  }
  run.blocks = static_cast<size_t>(block_index) + 1;
  run.succeeded = transfer.Succeeded();
  run.failed = transfer.Failed();
  run.progress = transfer.Progress();
  run.acknowledged = transfer.BlocksAcknowledged();
  return run;
}

constexpr Fate kAnswered{};
constexpr Fate kLost{Line::kLost};
constexpr Fate kAnswerLost{Line::kAnswerLost};

AnswerScript AnsweredUnlessLost(std::function<bool(int)> lost) {
  return [lost = std::move(lost)](int frame) { return lost(frame) ? kLost : kAnswered; };
}

std::vector<std::string> Sends(std::initializer_list<std::string> lines) { return lines; }

// The unit stored the first copy and lost only its answer. The resend's "!"
// might be the first copy's, so the next block waits kOwedAnswerTime for an
// answer still owed.
TEST(BootTransferOnTicks, LostAcknowledgementIsAnsweredByAResendTenTicksLater) {
  const TimedRun run =
      RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) { return frame == 1 ? kAnswerLost : kAnswered; });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 13: block 1"}));
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.acknowledged, 2u);
}

TEST(BootTransferOnTicks, FiveResendsForEveryBlockRenewedAtEachBlock) {
  // Frames 1-5 (block 0) and 7-11 (block 1) are lost: five resends each.
  const TimedRun run =
      RunOnTicks(FirmwareFileOfSize(4 + 200), AnsweredUnlessLost([](int frame) { return frame != 6 && frame < 12; }));
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0", "tick 53: block 1", "tick 63: block 1",
                             "tick 73: block 1", "tick 83: block 1", "tick 93: block 1", "tick 103: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, SixthSilenceOfOneBlockEndsTheTransfer) {
  const TimedRun run =
      RunOnTicks(FirmwareFileOfSize(4 + 200), AnsweredUnlessLost([](int frame) { return frame <= 6; }));
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0"}));
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 128 * 100 / 204);
  EXPECT_EQ(run.acknowledged, 0u);
}

// A probe for a unit in its bootloader: the first block once, and nobody
// answers it.
TEST(BootTransferOnTicks, AFirstBlockSentOnceEndsAtItsFirstSilence) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), AnsweredUnlessLost([](int) { return true; }), 0);
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0"}));
  EXPECT_TRUE(run.failed);
  EXPECT_EQ(run.acknowledged, 0u);
}

// ... and somebody does: the next blocks keep their five resends.
TEST(BootTransferOnTicks, AFirstBlockSentOnceLeavesTheOthersTheirResends) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200),
                                  AnsweredUnlessLost([](int frame) { return frame >= 2 && frame <= 6; }), 0);
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 1: block 1", "tick 11: block 1", "tick 21: block 1",
                             "tick 31: block 1", "tick 41: block 1", "tick 51: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, FailureInTheFinalBlockIsNoSuccess) {
  const TimedRun run =
      RunOnTicks(FirmwareFileOfSize(4 + 200), AnsweredUnlessLost([](int frame) { return frame >= 2; }));
  ASSERT_EQ(run.sent.size(), 7u);
  EXPECT_EQ(run.sent.back(), "tick 51: block 1");
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 200 * 100 / 204);
  EXPECT_EQ(run.acknowledged, 1u);
}

// A late "!" for the first copy of block 0 must not acknowledge block 1,
// whose only copy was lost: block 1 goes out again and reaches the unit.
TEST(BootTransferOnTicks, LateAnswerOfAResentBlockNeverAcknowledgesTheNextBlock) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) {
    if (frame == 1) return Fate{.answer_after = 15};  // block 0, answered after its timeout
    if (frame == 3) return kLost;                     // block 1
    return kAnswered;
  });
  // Block 1 goes out only once both answers are in, at ticks 15 and 16.
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 16: block 1", "tick 26: block 1"}));
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.blocks_stored, (std::set<int>{0, 1}));
}

TEST(BootTransferOnTicks, BothAnswersOfATwiceSentBlockLetTheNextBlockGoAtOnce) {
  // The answer comes with the timeout: the block goes out once more, and its
  // second answer follows a tick later.
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200),
                                  [](int frame) { return frame == 1 ? Fate{.answer_after = kAckTicks} : kAnswered; });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 11: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

// The unit busy for two timeouts over the first copy: three copies, answered
// at ticks 20, 21 and 22.
TEST(BootTransferOnTicks, AnswersOfThreeCopiesInARowLetTheNextBlockGoAfterTheLast) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) {
    return frame == 1 ? Fate{.answer_after = 2 * kAckTicks} : kAnswered;
  });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 22: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, LostAnswerAmongOwedOnesCostsOnlyTheOwedAnswerTime) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) {
    if (frame == 1) return Fate{.answer_after = 2 * kAckTicks};
    if (frame == 2) return kAnswerLost;  // due at tick 21
    return kAnswered;
  });
  // The third copy's answer at tick 22 renews the wait, which then runs out.
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 24: block 1"}));
  EXPECT_TRUE(run.succeeded);
  EXPECT_EQ(run.blocks_stored, (std::set<int>{0, 1}));
}

// Any mix of frames lost on the line, answers lost on the way back, and a
// unit busy for up to two timeouts over the first copy of a block: the
// transfer may fail, but it never succeeds with a block the unit did not
// store.
TEST(BootTransferOnTicks, NeverSucceedsWithABlockTheUnitDidNotStore) {
  for (uint32_t seed = 1; seed <= 3000; ++seed) {
    std::mt19937 random(seed);
    const AnswerScript script = [&](int) {
      Fate fate;
      if (std::bernoulli_distribution(0.2)(random)) return kLost;
      if (std::bernoulli_distribution(0.1)(random)) fate.line = Line::kAnswerLost;
      const bool late = std::bernoulli_distribution(0.3)(random);
      fate.answer_after = std::uniform_int_distribution<int>(late ? 6 : 1, late ? 2 * kAckTicks : 5)(random);
      return fate;
    };
    const size_t payload = std::uniform_int_distribution<size_t>(1, 4 * 128)(random);
    const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + payload), script);
    if (run.succeeded) {
      EXPECT_EQ(run.blocks_stored.size(), run.blocks) << "seed " << seed << ": " << testing::PrintToString(run.sent);
      EXPECT_EQ(run.acknowledged, run.blocks) << "seed " << seed;
    }
    ASSERT_FALSE(HasFailure()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace kvx
