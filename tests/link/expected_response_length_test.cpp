/*
 * Checks how many bytes a Modbus RTU response takes in all, judged from the bytes received so far,
 * address byte first.
 */
#include <gtest/gtest.h>

#include "link/expected_response_length.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Stands for an empty optional, so that one int column holds both outcomes; a real length is never
// negative.
constexpr int kNotYetKnown = -1;

struct LengthCase {
  const char* name;
  const char* from_address_byte;
  int length;
};

class ExpectedResponseLengthTest : public testing::TestWithParam<LengthCase> {};

TEST_P(ExpectedResponseLengthTest, FromFunctionCodeAndByteCount) {
  const std::optional<size_t> length = ExpectedResponseLength(FromHex(GetParam().from_address_byte));
  EXPECT_EQ(length ? static_cast<int>(*length) : kNotYetKnown, GetParam().length);
}

// A read answer has three bytes before its data and two of CRC after it: byte count 0E gives 3 +
// 14 + 2 = 19, and FF gives 260, more than eight bits can count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpectedResponseLengthTest,
    testing::Values(LengthCase{"nothing_yet", "", kNotYetKnown}, LengthCase{"address_byte_only", "01", kNotYetKnown},
                    LengthCase{"read_without_byte_count", "01 03", kNotYetKnown},
                    LengthCase{"read_of_one_register", "01 03 02", 7},
                    LengthCase{"read_of_seven_registers", "01 03 0E 05", 19},
                    LengthCase{"read_with_byte_count_zero", "01 03 00", 5},
                    LengthCase{"read_with_largest_byte_count", "01 03 FF", 260}, LengthCase{"write_answer", "01 10", 8},
                    LengthCase{"read_exception", "01 83", 5}, LengthCase{"write_exception", "01 90 01", 5},
                    LengthCase{"top_bit_code_ff", "01 FF 01 03", 5}, LengthCase{"other_code", "01 05", 5},
                    LengthCase{"code_zero", "01 00", 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
