/*
 * Drives a DeviceModel through firmware updates and checks its acknowledgements, the image it
 * stores and the mode it ends in. A test enters the bootloader by writing 1 to register 0x64, or
 * by powering on in it, then sends numbered 128-byte blocks. A good block in order is answered
 * with 0x21; the end frame gets no answer but completes the image and returns the unit to Modbus.
 * Time is an argument counted from kStart, so the listening limits are tested without waiting.
 */
#include <gtest/gtest.h>

#include "sim/device_model.h"
#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"

namespace kvx::sim {
namespace {

using std::chrono::milliseconds;

constexpr const char* kReset = "01 10 00 64 00 01 02 00 01 6F B4";
constexpr const char* kEndFrame = "4D 66 01 4B FF";
constexpr const char* kReadDevice = "01 03 00 64 00 01 C5 D5";

// Data that differs between neighbouring blocks: block 1 starts 07 08 09, block 2 starts 0E 0F 10.
// The pattern comes round after 256 blocks, because 256 * 7 is a multiple of 256, so block 256
// carries the same bytes as block 0.
Bytes BlockData(size_t index) {
  Bytes data(128);
  for (size_t j = 0; j < data.size(); ++j) data[j] = static_cast<uint8_t>(index * 7 + j);
  return data;
}

TEST(Bootloader, SessionLeavesExactlyTheImageSent) {
  DeviceModel model;
  AnswerTo(model, kReset);
  ASSERT_EQ(model.mode(), UnitMode::kBootloader);

  Bytes expected;
  Clock::time_point at = kStart;
  constexpr size_t kBlocks = 300;  // numbers wrap from 255 to 0
  for (size_t i = 0; i < kBlocks; ++i) {
    at += milliseconds(20);
    const uint8_t number = static_cast<uint8_t>(i);
    const Bytes frame = BlockFrame(number, BlockData(i));
    // Just the sum byte is changed here. The good frame that follows at the same instant must
    // still be taken as block 4.
    if (i == 4) {
      Bytes bad_sum = frame;
      bad_sum.back() ^= 0x01;
      EXPECT_EQ(AnswerTo(model, bad_sum, at), "") << "a bad sum is not answered";
    }
    EXPECT_EQ(AnswerTo(model, frame, at), "21") << "block " << i;
    // A repeat must be acknowledged again yet stored once, since its data goes into expected a
    // single time. Indexes 255 and 256 carry the numbers 255 and 0, so repeats are tried on both
    // sides of the wrap.
    if (i == 3 || i == 255 || i == 256) {
      EXPECT_EQ(AnswerTo(model, frame, at), "21") << "block " << i << " repeated";
    }
    const Bytes data = BlockData(i);
    expected.insert(expected.end(), data.begin(), data.end());
  }
  EXPECT_EQ(AnswerTo(model, FromHex(kEndFrame), at), "") << "the end frame is not answered";

  EXPECT_EQ(model.image(), expected);
  EXPECT_EQ(model.updates_completed(), 1u);
  EXPECT_EQ(model.mode(), UnitMode::kModbus);
  EXPECT_EQ(AnswerTo(model, kReadDevice), "01 03 02 0C 00 BD 44");
}

TEST(Bootloader, TakesTheSingleBlockOfAFiveByteFile) {
  DeviceModel model;
  AnswerTo(model, kReset);
  Bytes frame = FromHex("4D 65 81 00 12");
  frame.insert(frame.end(), 127, 0xFF);
  // The sum of the bytes before it, modulo 256: 4D + 65 + 81 + 00 + 12 is 0x145, 127 times FF adds
  // 0x7E81, and the low byte of 0x7FC6 is C6.
  frame.push_back(0xC6);
  EXPECT_EQ(AnswerTo(model, frame, kStart), "21");
  EXPECT_EQ(AnswerTo(model, FromHex(kEndFrame), kStart), "");
  Bytes image{0x12};
  image.insert(image.end(), 127, 0xFF);
  EXPECT_EQ(model.image(), image);
}

TEST(Bootloader, RefusesBlocksOutOfOrder) {
  DeviceModel model;
  AnswerTo(model, kReset);
  EXPECT_EQ(AnswerTo(model, BlockFrame(1, BlockData(1)), kStart), "") << "first block must be 0";
  EXPECT_EQ(AnswerTo(model, BlockFrame(0, BlockData(0)), kStart), "21");
  EXPECT_EQ(AnswerTo(model, BlockFrame(2, BlockData(2)), kStart), "") << "block 1 skipped";
  AnswerTo(model, FromHex(kEndFrame), kStart);
  EXPECT_EQ(model.image(), BlockData(0));
}

TEST(Bootloader, ListensForTheSetTimeThenReturnsToModbus) {
  DeviceModel model;
  model.SetListenTime(milliseconds(500));
  AnswerTo(model, kReset);
  model.Tick(kStart + milliseconds(499));
  EXPECT_EQ(model.mode(), UnitMode::kBootloader);
  // The limit itself counts as elapsed: at 499 ms the unit still listens, at 500 ms it has left.
  EXPECT_EQ(model.NextWakeUp(), kStart + milliseconds(500));
  model.Tick(kStart + milliseconds(500));
  EXPECT_EQ(model.mode(), UnitMode::kModbus);
  EXPECT_EQ(model.updates_completed(), 0u);
}

TEST(Bootloader, PoweredOnInItTheUnitWaitsUntilAnUpdateIsComplete) {
  DeviceModel model;
  model.PowerOnInBootloader();
  // No wake-up means no deadline, so even a day later the unit is still waiting.
  EXPECT_EQ(model.NextWakeUp(), std::nullopt);
  model.Tick(kStart + std::chrono::hours(24));
  EXPECT_EQ(model.mode(), UnitMode::kBootloader);
  EXPECT_EQ(AnswerTo(model, "01 03 00 64 00 01 C5 D5"), "") << "no Modbus in the bootloader";
  EXPECT_EQ(AnswerTo(model, BlockFrame(0, BlockData(0)), kStart), "21");
  AnswerTo(model, FromHex(kEndFrame), kStart);
  EXPECT_EQ(model.mode(), UnitMode::kModbus);
  EXPECT_EQ(model.updates_completed(), 1u);
  // With its firmware whole again, a later restart listens for its time only.
  AnswerTo(model, kReset);
  model.Tick(kStart + milliseconds(3000));
  EXPECT_EQ(model.mode(), UnitMode::kModbus);
}

TEST(Bootloader, EachGoodFrameKeepsItListening) {
  DeviceModel model;
  AnswerTo(model, kReset);  // listens for 3 s from the start
  // This block restarts the 3 s, moving the end from 3000 ms to 5900 ms; at 5800 ms the unit is
  // therefore still listening.
  EXPECT_EQ(AnswerTo(model, BlockFrame(0, BlockData(0)), kStart + milliseconds(2900)), "21");
  model.Tick(kStart + milliseconds(5800));
  EXPECT_EQ(model.mode(), UnitMode::kBootloader);
  EXPECT_EQ(AnswerTo(model, FromHex(kEndFrame), kStart + milliseconds(5800)), "");
  EXPECT_EQ(model.image(), BlockData(0));
}

TEST(Bootloader, AbandonedUpdateKeepsThePreviousImage) {
  DeviceModel model;
  AnswerTo(model, kReset);
  AnswerTo(model, BlockFrame(0, BlockData(0)), kStart);
  AnswerTo(model, FromHex(kEndFrame), kStart);
  // A second update begins here and never gets its end frame. The time-out must drop its block and
  // leave the image of the first update.
  model.Feed(FromHex(kReset), kStart);
  AnswerTo(model, BlockFrame(0, BlockData(9)), kStart);
  model.Tick(kStart + milliseconds(3000));
  EXPECT_EQ(model.mode(), UnitMode::kModbus);
  EXPECT_EQ(model.image(), BlockData(0));
}

// The line's noise is no part of the unit: it comes with the "!" as with a
// Modbus answer, and the echo before both.
TEST(Bootloader, NoiseComesWithTheAcknowledgementToo) {
  DeviceModel model;
  Faults faults;
  faults.noise_before_answer = {0xFF, 0x00};
  faults.noise_after_answer = {0x01};
  faults.echo = true;
  model.SetFaults(faults);
  EXPECT_EQ(AnswerTo(model, kReset), "01 10 00 64 00 01 02 00 01 6F B4 FF 00 01 10 00 64 00 01 40 16 01");
  const Bytes block = BlockFrame(0, BlockData(0));
  Bytes heard = block;
  // The echo repeats the block without noise; the noise bytes wrap the 0x21 alone.
  heard.insert(heard.end(), {0xFF, 0x00, 0x21, 0x01});
  EXPECT_EQ(AnswerTo(model, block, kStart), ToHex(heard));
}

}  // namespace
}  // namespace kvx::sim
