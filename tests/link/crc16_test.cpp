/*
 * Checks the Modbus CRC on its own and then as the tail of complete request frames. The first
 * table compares Crc16 with known values; the second compares whole frames from BuildRequestFrame
 * as hex text, so byte order is covered too.
 */
#include <gtest/gtest.h>

#include "link/crc16.h"
#include "link/request_frame.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

struct CrcCase {
  const char* name;
  const char* data;
  uint16_t crc;
};

class Crc16Test : public testing::TestWithParam<CrcCase> {};

TEST_P(Crc16Test, MatchesModbusCheckValues) { EXPECT_EQ(Crc16(FromHex(GetParam().data)), GetParam().crc); }

// The CRC travels low byte first: 0xCAD5 goes out as D5 CA. Running Crc16 over a frame including
// those two bytes gives 0, which would fail if they were swapped.
INSTANTIATE_TEST_SUITE_P(Cases, Crc16Test,
                         testing::Values(CrcCase{"empty_string", "", 0xFFFF},
                                         CrcCase{"catalogue_check_string", "31 32 33 34 35 36 37 38 39", 0x4B37},
                                         CrcCase{"worked_read_request", "01 03 00 01 00 01", 0xCAD5},
                                         CrcCase{"single_zero_byte", "00", 0x40BF},
                                         CrcCase{"frame_with_its_crc_leaves_zero", "01 03 00 01 00 01 D5 CA", 0x0000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The two results can differ only if bytes after the 255th are counted, which a loop stopping at
// 255 would miss.
TEST(Crc16Test, WalksBuffersLongerThan255Bytes) {
  Bytes long_data(300, 0xAB);
  Bytes head(long_data.begin(), long_data.begin() + 255);
  EXPECT_NE(Crc16(long_data), Crc16(head));
}

struct FrameCase {
  const char* name;
  uint8_t unit;
  uint8_t function;
  uint16_t reg;
  const char* payload;
  const char* wire;
};

class RequestFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(RequestFrameTest, BytesOnTheWire) {
  const FrameCase& c = GetParam();
  EXPECT_EQ(ToHex(BuildRequestFrame(c.unit, c.function, c.reg, FromHex(c.payload))), c.wire);
}

// A frame is unit, function, register, payload and CRC. The register goes high byte first, so
// 0x1234 is 12 34 and 100 is 00 64, while the CRC goes low byte first. Without a payload, four
// bytes and the CRC remain. Zero bytes inside a payload must not end it early.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFrameTest,
    testing::Values(FrameCase{"read_display_worked_frame", 1, 3, 1, "00 01", "01 03 00 01 00 01 D5 CA"},
                    FrameCase{"read_device_register", 1, 3, 100, "00 01", "01 03 00 64 00 01 C5 D5"},
                    FrameCase{"write_display_zero_bytes_in_payload", 1, 16, 1, "00 01 02 00 00",
                              "01 10 00 01 00 01 02 00 00 A7 81"},
                    FrameCase{"reset", 1, 16, 100, "00 01 02 00 01", "01 10 00 64 00 01 02 00 01 6F B4"},
                    FrameCase{"empty_payload_six_bytes", 1, 3, 1, "", "01 03 00 01 30 18"},
                    FrameCase{"broadcast_address_zero", 0, 3, 1, "00 01", "00 03 00 01 00 01 D4 1B"},
                    FrameCase{"register_high_byte_first", 1, 3, 0x1234, "00 01", "01 03 12 34 00 01 C0 BC"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
