#include "bootloader/boot_frame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/hex.h"

namespace kvx {
namespace {

// Puts a space before each byte, so the result follows a hex text directly and the text after it
// must begin with its own space.
std::string Repeat(const char* hex_byte, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += std::string(" ") + hex_byte;
  return out;
}

// One frame and its expected hex. For a data block the payload already holds the block number in
// front of the data; name becomes the test's name, so it must be unique and without spaces.
struct FrameCase {
  const char* name;
  uint8_t command;
  Bytes payload;
  std::string wire;
};

class BootFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(BootFrameTest, IsSentAsTheseBytes) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(ToHex(BuildBootFrame(c.command, c.payload)), c.wire);
}

// The wire is 4D, the command, the payload's length, the payload and the low 8 bits of the sum of
// all bytes before. EndFrame: 4D + 66 + 01 + 4B = FF. A data block's length is 81, that is 129:
// the block number and 128 data bytes. In the longest case 4D + 65 + FC = 1AE, sent as AE.
INSTANTIATE_TEST_SUITE_P(
    Frames, BootFrameTest,
    testing::Values(FrameCase{"EndFrame", kBootEnd, EndFramePayload(), "4D 66 01 4B FF"},
                    FrameCase{"SinglePayloadBytePaddedWithFF", kBootDataBlock, DataBlockPayload(0, FromHex("12")),
                              "4D 65 81 00 12" + Repeat("FF", 127) + " C6"},
                    FrameCase{"FullBlockHasNoPadding", kBootDataBlock, DataBlockPayload(2, Bytes(128, 0x01)),
                              "4D 65 81 02" + Repeat("01", 128) + " B5"},
                    FrameCase{"BlockNumber255WithNoDataIsAllPadding", kBootDataBlock, DataBlockPayload(0xFF, {}),
                              "4D 65 81 FF" + Repeat("FF", 128) + " B2"},
                    FrameCase{"EmptyPayload", kBootDataBlock, {}, "4D 65 00 B2"},
                    FrameCase{"LongestPayloadStillCountsInEightBits", kBootDataBlock, Bytes(252, 0x00),
                              "4D 65 FC" + Repeat("00", 252) + " AE"}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

// Each size is one byte over its limit, so a limit that slipped by one would show.
TEST(BootFrame, RefusesWhatDoesNotFitItsFields) {
  EXPECT_THROW(BuildBootFrame(kBootDataBlock, Bytes(kMaxBootPayload + 1)), std::length_error);
  EXPECT_THROW(DataBlockPayload(0, Bytes(kBootBlockSize + 1)), std::length_error);
}

struct ChunkCase {
  const char* name;
  const char* chunk;
  bool ack;
};

class BootAckTest : public testing::TestWithParam<ChunkCase> {};

TEST_P(BootAckTest, AnExclamationMarkAmongTheLinesNoiseIsAnAcknowledgement) {
  EXPECT_EQ(IsBootAck(FromHex(GetParam().chunk)), GetParam().ack);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, BootAckTest,
    testing::Values(ChunkCase{"ExclamationMarkAlone", "21", true}, ChunkCase{"OtherSingleByte", "01", false},
                    ChunkCase{"TwoExclamationMarks", "21 21", true},
                    ChunkCase{"ExclamationMarkAfterNoise", "FF 00 21", true},
                    ChunkCase{"ExclamationMarkAfterTheUnitAddressAsNoise", "01 03 21", true},
                    ChunkCase{"ExclamationMarkBeforeNoise", "21 FF", true},
                    ChunkCase{"ExclamationMarkBetweenNoise", "FF 21 00", true}, ChunkCase{"NoiseAlone", "FF 00", false},
                    ChunkCase{"ExclamationMarkInFiveBytes", "4D 65 81 00 21", false},
                    ChunkCase{"WholeAnswer", "01 03 02 00 2A 39 9B", false}, ChunkCase{"EmptyChunk", "", false}),
    [](const testing::TestParamInfo<ChunkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
