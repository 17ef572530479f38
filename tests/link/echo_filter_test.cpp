// Telling a line's echo of the frame just written from the unit's answer.
#include "link/echo_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/hex.h"

namespace kvx {
namespace {

constexpr const char* kRead = "01 03 00 01 00 07 55 C8";
constexpr const char* kReadAnswer = "01 03 0E 00 01 00 02 00 03 00 04 00 05 00 06 00 AA 1B 62";
constexpr const char* kWrite = "01 10 00 64 00 01 02 00 01 6F B4";
constexpr const char* kWriteAnswer = "01 10 00 64 00 01 40 16";
// A data block's frame, shortened: "M", command, length, payload, sum.
constexpr const char* kBlock = "4D 65 03 07 AA BB 77";

// A step is a received chunk in hex, or "release". Each step's result reads
// "echo <hex>" and/or "rest <hex>", "-" when everything is held.
struct EchoCase {
  std::string name;
  std::string frame;
  std::vector<std::string> steps;
  std::vector<std::string> results;
};

std::string Result(const EchoFilter::Split& split) {
  std::string out;
  if (!split.echo.empty()) out += "echo " + ToHex(split.echo);
  if (!split.rest.empty()) out += (out.empty() ? "rest " : " | rest ") + ToHex(split.rest);
  return out.empty() ? "-" : out;
}

std::vector<EchoCase> Cases() {
  const std::string read = kRead;
  const std::string answer = kReadAnswer;
  std::vector<EchoCase> cases = {
      {"echo_whole", read, {read}, {"echo " + read}},
      {"echo_then_answer_in_one_chunk", read, {read + " " + answer}, {"echo " + read + " | rest " + answer}},
      {"echo_then_answer_in_two_chunks", read, {read, answer}, {"echo " + read, "rest " + answer}},
      {"no_echo", read, {answer}, {"rest " + answer}},
      {"no_echo_answer_split_after_its_address_and_function",
       read,
       {"01 03", "0E 00 01"},
       {"-", "rest 01 03 0E 00 01"}},
      {"write_answer_shares_the_request_first_6_bytes", kWrite, {kWriteAnswer}, {std::string("rest ") + kWriteAnswer}},
      {"write_answer_after_the_write_echo",
       kWrite,
       {std::string(kWrite) + " " + kWriteAnswer},
       {std::string("echo ") + kWrite + " | rest " + kWriteAnswer}},
      {"write_answer_in_pieces_held_until_its_crc_differs",
       kWrite,
       {"01 10 00", "64 00 01", "40 16"},
       {"-", "-", std::string("rest ") + kWriteAnswer}},
      {"ack_right_after_a_data_block_echo_in_one_read",
       kBlock,
       {std::string(kBlock) + " 21"},
       {std::string("echo ") + kBlock + " | rest 21"}},
      {"ack_alone_after_the_block_echo", kBlock, {kBlock, "21"}, {std::string("echo ") + kBlock, "rest 21"}},
      {"ack_without_echo", kBlock, {"21"}, {"rest 21"}},
      {"prefix_held_then_released", kWrite, {"01 10 00 64", "release"}, {"-", "rest 01 10 00 64"}},
      {"release_with_nothing_held", read, {"release"}, {"-"}},
      {"everything_passes_after_the_echo", read, {read, read, "release"}, {"echo " + read, "rest " + read, "-"}},
      {"everything_passes_after_a_byte_differed", read, {"01 04", read}, {"rest 01 04", "rest " + read}},
      {"noise_before_the_echo_passes_it_all", read, {"FF " + read}, {"rest FF " + read}},
  };
  // The echo split at every offset, the answer in the last piece.
  const Bytes frame = FromHex(kRead);
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    const std::string first = ToHex(Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)));
    const std::string second = ToHex(Bytes(frame.begin() + static_cast<long>(cut), frame.end()));
    cases.push_back({"echo_split_after_byte_" + std::to_string(cut),
                     read,
                     {first, second + " " + answer},
                     {"-", "echo " + read + " | rest " + answer}});
  }
  EchoCase one_by_one{"echo_one_byte_at_a_time", read, {}, {}};
  for (uint8_t byte : frame) {
    one_by_one.steps.push_back(ToHex(Bytes{byte}));
    one_by_one.results.push_back("-");
  }
  one_by_one.results.back() = "echo " + read;
  cases.push_back(one_by_one);
  return cases;
}

class EchoFilterTest : public testing::TestWithParam<EchoCase> {};

TEST_P(EchoFilterTest, TellsTheEchoFromTheRest) {
  EchoFilter filter;
  filter.Expect(FromHex(GetParam().frame));
  std::vector<std::string> results;
  for (const std::string& step : GetParam().steps) {
    if (step == "release") {
      const Bytes held = filter.Release();
      results.push_back(held.empty() ? "-" : "rest " + ToHex(held));
    } else {
      results.push_back(Result(filter.Take(FromHex(step))));
    }
  }
  EXPECT_EQ(results, GetParam().results);
}

INSTANTIATE_TEST_SUITE_P(Chunks, EchoFilterTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(EchoFilter, PassesEverythingBeforeAnyFrameIsWritten) {
  EchoFilter filter;
  EXPECT_EQ(Result(filter.Take(FromHex(kRead))), "rest " + std::string(kRead));
}

TEST(EchoFilter, ANewFrameDropsWhatWasHeldForTheOneBefore) {
  EchoFilter filter;
  filter.Expect(FromHex(kRead));
  EXPECT_EQ(Result(filter.Take(FromHex("01 03 00"))), "-");
  filter.Expect(FromHex(kWrite));
  EXPECT_TRUE(filter.Release().empty());
  filter.Expect(FromHex(kWrite));
  EXPECT_EQ(Result(filter.Take(FromHex(kWrite))), std::string("echo ") + kWrite);
}

TEST(EchoFilter, ResetForgetsTheFrame) {
  EchoFilter filter;
  filter.Expect(FromHex(kRead));
  filter.Reset();
  EXPECT_EQ(Result(filter.Take(FromHex(kRead))), "rest " + std::string(kRead));
}

}  // namespace
}  // namespace kvx
