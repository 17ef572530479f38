/*
 * Checks how an answer is judged against the request it should belong to. Each case gives
 * CheckAnswer the request's function, register and payload with the answer's function and data,
 * and compares the verdict. Unit address and CRC take no part at this level.
 */
#include "link/answer_check.h"

#include <gtest/gtest.h>

#include "tests/support/hex.h"

namespace kvx {
namespace {

using Kind = AnswerCheck::Kind;

struct CheckCase {
  const char* name;
  uint8_t function;
  uint16_t register_address;
  // The request's bytes after the register: a register count, and for a write also the byte count
  // and the values.
  const char* payload;
  uint8_t answer_function;
  const char* answer_data;
  AnswerCheck expected;
};

class AnswerCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(AnswerCheckTest, TellsAnAnswerFromARefusalAndFromAMismatch) {
  const CheckCase& c = GetParam();
  EXPECT_EQ(CheckAnswer(c.function, c.register_address, FromHex(c.payload), {c.answer_function, FromHex(c.answer_data)}),
            c.expected);
}

// A read must return two bytes for each register asked, so seven need 0E (14). A write must echo
// register and count: 100 and 1 are 00 64 00 01. A refusal carries the request's function plus
// 0x80 (3 gives 0x83, 16 gives 0x90), and its data byte becomes the code in the verdict.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswerCheckTest,
    testing::Values(
        CheckCase{"one_register_read", 3, 1, "00 01", 3, "02 05 07", {Kind::kAnswer}},
        CheckCase{"seven_register_read", 3, 1, "00 07", 3, "0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
                  {Kind::kAnswer}},
        CheckCase{"read_answered_with_one_register_too_few", 3, 1, "00 07", 3, "02 05 07", {Kind::kMismatch}},
        CheckCase{"byte_count_that_the_data_do_not_hold", 3, 1, "00 01", 3, "02 05", {Kind::kMismatch}},
        CheckCase{"write_echo", 16, 100, "00 01 02 00 01", 16, "00 64 00 01", {Kind::kAnswer}},
        CheckCase{"write_echo_of_another_register", 16, 100, "00 01 02 00 01", 16, "00 01 00 01", {Kind::kMismatch}},
        CheckCase{"write_echo_cut_short", 16, 100, "00 01 02 00 01", 16, "00 64 00", {Kind::kMismatch}},
        CheckCase{"read_refused", 3, 9, "00 01", 0x83, "02", {Kind::kRefusal, 2}},
        CheckCase{"write_refused", 16, 100, "00 01 02 00 01", 0x90, "04", {Kind::kRefusal, 4}},
        CheckCase{"refusal_of_another_function", 3, 1, "00 01", 0x90, "02", {Kind::kMismatch}},
        CheckCase{"write_answer_to_a_read", 3, 1, "00 01", 16, "00 01 00 01", {Kind::kMismatch}},
        CheckCase{"read_answer_to_a_write", 16, 1, "00 01 02 00 01", 3, "02 05 07", {Kind::kMismatch}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
