/*
 * Checks how a firmware file is cut into boot blocks and how a transfer copes with late or lost
 * acknowledgements. A BootTransfer is driven by taking a block from NextBlock and calling WaitPass
 * until it says to leave the wait, and then asking for the next block. The tests do this at three
 * depths: a run where each block is acknowledged at once, a single pass of the wait, and a
 * simulated clock with lost frames. The outcome is read from Succeeded, Failed and Progress.
 */
#include "firmware/boot_transfer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "firmware/boot_frame.h"
#include "tests/firmware/firmware_maker.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Every block acknowledged before its timeout.
struct PlainRun {
  // Each entry is one number byte followed by the block's data.
  std::vector<Bytes> payloads;
  std::vector<int> progress;
};

// Needs a file the BootTransfer constructor accepts, since a refused size throws. The timer is
// passed as one tick short of the timeout, so WaitPass sees it still running and takes the
// acknowledgement without a resend.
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
  // The file built from it is four bytes longer: three of magic and one check byte.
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
    // The number is a single byte, so block 256 goes out as 0 again; the 300-block case reaches
    // this.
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
  // Progress is measured against the whole file, whose magic and check byte are not sent, so even
  // the last block stays below 100. The largest file ends at 65531 * 100 / 65535 = 99.
  for (int p : run.progress) EXPECT_LT(p, 100);
}

// Progress is payload bytes handed out * 100 / file size, rounded down. For 257 payload bytes the
// file has 261: 12800 / 261 = 49, 25600 / 261 = 98, 25700 / 261 = 98. Padding is not counted, or
// the last value would pass 100.
INSTANTIATE_TEST_SUITE_P(
    Files, BlockPlanTest,
    testing::Values(PlanCase{"OnePayloadByte", 1, {20}},
                    PlanCase{"TwoHundredFiftySevenPayloadBytes", 257, {49, 98, 98}},
                    PlanCase{"PayloadAMultipleOf128", 256, {49, 98}},
                    PlanCase{"MoreThan256BlocksWrapTheNumber", 300 * 128, {}},
                    PlanCase{"LargestFile", 65531, {}}),
    [](const testing::TestParamInfo<PlanCase>& info) { return std::string(info.param.name); });

// The check byte 77 is 6B ^ 76 ^ 78 ^ 12. In the frame, 81 is the length 129 (number byte plus 128
// data bytes), and C6 is the low byte of the sum of all bytes before it, 32710.
TEST(BootTransfer, FiveByteFileSendsTheOneExampleFrame) {
  const PlainRun run = RunAcknowledged(FromHex("6B 76 78 12 77"));
  ASSERT_EQ(run.payloads.size(), 1u);
  std::string padding;
  for (int i = 0; i < 127; ++i) padding += " FF";
  EXPECT_EQ(ToHex(BuildBootFrame(kBootDataBlock, run.payloads[0])), "4D 65 81 00 12" + padding + " C6");
}

// Four bytes leave no room for a payload, and 65536 is one above the largest file. The sizes just
// inside, 5 and 65535, are run by the block plan cases.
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

// A five-byte file has a single block, so leaving the wait without giving up already completes the
// transfer. That is why Succeeded can be checked straight after the pass.
TEST_P(WaitPassTest, HandlesTheTimeoutBeforeTheAcknowledgement) {
  const PassCase& c = GetParam();
  BootTransfer transfer(FirmwareFileOfSize(5));
  ASSERT_TRUE(transfer.NextBlock());
  // A pass with the timer at 0 and no acknowledgement uses up one resend; five are allowed for a
  // block.
  for (int i = 0; i < c.resends_before; ++i) ASSERT_TRUE(transfer.WaitPass(0, false).resend);
  EXPECT_EQ(transfer.WaitPass(c.ack_timer, c.ack_seen), c.expected);
  EXPECT_EQ(transfer.Failed(), c.expected.give_up);
  EXPECT_EQ(transfer.Succeeded(), c.expected.leave_wait && !c.expected.give_up);
}

using P = BootTransfer::Pass;
// When both happen in one pass, the timeout is dealt with first: the block is resent and the wait
// is then left, or, with five resends spent, the transfer fails despite the acknowledgement. With
// the timer at 1 the same acknowledgement is still taken.
INSTANTIATE_TEST_SUITE_P(
    Passes, WaitPassTest,
    testing::Values(PassCase{"TimerRunningNoAck", 0, 5, false, P{}},
                    PassCase{"AckBeforeTheTimeout", 0, 1, true, P{.leave_wait = true}},
                    PassCase{"TimeoutResends", 0, 0, false, P{.resend = true}},
                    PassCase{"AckWithTheTimeoutIsTakenAfterTheResend", 0, 0, true,
                             P{.resend = true, .leave_wait = true}},
                    PassCase{"FifthResendIsStillAllowed", 4, 0, false, P{.resend = true}},
                    PassCase{"TimeoutWithTheBudgetSpentFails", 5, 0, false,
                             P{.give_up = true, .leave_wait = true}},
                    PassCase{"AckWithTheTimeoutAndTheBudgetSpentStillFails", 5, 0, true,
                             P{.give_up = true, .leave_wait = true}},
                    PassCase{"AckBeforeTheTimeoutWithTheBudgetSpentIsTaken", 5, 1, true,
                             P{.leave_wait = true}}),
    [](const testing::TestParamInfo<PassCase>& info) { return std::string(info.param.name); });

// The transfer against a unit on a tick clock: the nth frame sent (from 1) is
// acknowledged one tick later unless `silent` says it is lost. AckTimer
// counts down once per tick, and the wait passes once per tick, as the
// window's 100 ms timer wakes it.
struct TimedRun {
  std::vector<std::string> sent;  // "tick 0: block 0"
  bool succeeded = false;
  bool failed = false;
  int progress = 0;
};

// The clock runs on from block to block, so the ticks in `sent` count from the start of the
// transfer.
TimedRun RunOnTicks(const Bytes& file, const std::function<bool(int)>& silent) {
  BootTransfer transfer(file);
  TimedRun run;
  int tick = 0;
  int frames = 0;
  uint16_t ack_timer = 0;
  std::optional<int> ack_at;
  bool ack_seen = false;
  const auto send = [&](const Bytes& payload) {
    run.sent.push_back("tick " + std::to_string(tick) + ": block " + std::to_string(payload[0]));
    // A resend replaces any acknowledgement still due. An empty value equals no tick, so a lost
    // frame is not acknowledged.
    ack_at = silent(++frames) ? std::nullopt : std::optional<int>(tick + 1);
    ack_timer = BootTransfer::kAckTimeoutTicks;
  };
  while (std::optional<Bytes> block = transfer.NextBlock()) {
    send(*block);
    for (;;) {
      ++tick;
      // Stops at 0, because an unsigned counter would wrap to 65535 and put off the timeout.
      if (ack_timer != 0) --ack_timer;
      if (ack_at == tick) ack_seen = true;
      const BootTransfer::Pass pass = transfer.WaitPass(ack_timer, ack_seen);
      // The resend comes before the leave check because one pass can ask for both.
      if (pass.resend) send(transfer.BlockPayload());
      if (pass.leave_wait) break;
    }
    // Cleared between blocks; otherwise the old acknowledgement would also be taken for the next
    // block.
    ack_seen = false;
  }
  run.succeeded = transfer.Succeeded();
  run.failed = transfer.Failed();
  run.progress = transfer.Progress();
  return run;
}

// Lets a list stand inside EXPECT_EQ: the call's parentheses shield its commas, which bare braces
// would not do for the preprocessor.
std::vector<std::string> Sends(std::initializer_list<std::string> lines) { return lines; }

TEST(BootTransferOnTicks, LostAcknowledgementIsAnsweredByAResendTenTicksLater) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) { return frame == 1; });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 11: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

TEST(BootTransferOnTicks, FiveResendsForEveryBlockRenewedAtEachBlock) {
  // Frames 1-5 (block 0) and 7-11 (block 1) are lost: five resends each.
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) { return frame != 6 && frame < 12; });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0", "tick 51: block 1", "tick 61: block 1",
                             "tick 71: block 1", "tick 81: block 1", "tick 91: block 1", "tick 101: block 1"}));
  EXPECT_TRUE(run.succeeded);
}

// The timeout at tick 60 finds the five resends spent, so nothing is sent then and NextBlock
// yields no block 1. Progress is 62 although block 0 was not acknowledged: it counts blocks handed
// out.
TEST(BootTransferOnTicks, SixthSilenceOfOneBlockEndsTheTransfer) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) { return frame <= 6; });
  EXPECT_EQ(run.sent, Sends({"tick 0: block 0", "tick 10: block 0", "tick 20: block 0", "tick 30: block 0",
                             "tick 40: block 0", "tick 50: block 0"}));
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 128 * 100 / 204);
}

// Block 1 goes out at tick 1 and again at 11, 21, 31, 41 and 51, which with block 0 makes seven
// frames. Progress reads 98, so it alone does not tell a failure from a success.
TEST(BootTransferOnTicks, FailureInTheFinalBlockIsNoSuccess) {
  const TimedRun run = RunOnTicks(FirmwareFileOfSize(4 + 200), [](int frame) { return frame >= 2; });
  ASSERT_EQ(run.sent.size(), 7u);
  EXPECT_EQ(run.sent.back(), "tick 51: block 1");
  EXPECT_TRUE(run.failed);
  EXPECT_FALSE(run.succeeded);
  EXPECT_EQ(run.progress, 200 * 100 / 204);
}

}  // namespace
}  // namespace kvx
