// Telling a line's echo of the frame just written from the unit's answer.
#include "link/echo_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/hex.h"

namespace kvx {
namespace {

// Read request and answer share their first two bytes, 01 03, and part at the third: 00 against
// 0E.
constexpr const char* kRead = "01 03 00 01 00 07 55 C8";
constexpr const char* kReadAnswer = "01 03 0E 00 01 00 02 00 03 00 04 00 05 00 06 00 AA 1B 62";
// Write request and answer share six bytes and part only at the seventh, 02 against 40. This is
// the longest stretch in which an answer can pass for an echo here.
constexpr const char* kWrite = "01 10 00 64 00 01 02 00 01 6F B4";
constexpr const char* kWriteAnswer = "01 10 00 64 00 01 40 16";
// A data block's frame, shortened: "M", command, length, payload, sum.
constexpr const char* kBlock = "4D 65 03 07 AA BB 77";

// A step is a received chunk in hex, or "release". Each step's result reads
// "echo <hex>" and/or "rest <hex>", "-" when everything is held, and
// "recalled <n>" when bytes passed before were the echo's start.
struct EchoCase {
  std::string name;
  std::string frame;
  // Fed in order to one filter, so what a step gives depends on those before it.
  std::vector<std::string> steps;
  std::vector<std::string> results;
};

// The order is fixed as echo, rest, recalled, so that a split has one text form to compare. A
// result of "-" means the chunk gave nothing out, not that it was lost.
std::string Result(const EchoFilter::Split& split) {
  std::string out;
  if (!split.echo.empty()) out += "echo " + ToHex(split.echo);
  if (!split.rest.empty()) out += (out.empty() ? "rest " : " | rest ") + ToHex(split.rest);
  if (split.recalled > 0) out += " | recalled " + std::to_string(split.recalled);
  return out.empty() ? "-" : out;
}

// Reads only the frame and the steps; the tests that call it directly leave name and results
// empty. The filter is the caller's, so what it has learnt about the line carries over to the next
// call.
std::vector<std::string> Feed(EchoFilter& filter, const EchoCase& echo_case) {
  // Stands for the moment the frame is written; the chunks that follow are matched against it from
  // its first byte.
  filter.Expect(FromHex(echo_case.frame));
  std::vector<std::string> results;
  for (const std::string& step : echo_case.steps) {
    if (step == "release") {
      const Bytes held = filter.Release();
      results.push_back(held.empty() ? "-" : "rest " + ToHex(held));
    } else {
      results.push_back(Result(filter.Take(FromHex(step))));
    }
  }
  return results;
}

// A filter on a line that has given back a frame before.
EchoFilter EchoedLine() {
  EchoFilter filter;
  filter.Expect(FromHex(kBlock));
  // Taking the whole frame back teaches the filter that this line echoes. That knowledge outlives
  // the frame: later cases expect other frames and still see their bytes held.
  filter.Take(FromHex(kBlock));
  return filter;
}

// The frame's two pieces, as hex, cut after `cut` bytes.
std::pair<std::string, std::string> CutAt(const Bytes& frame, size_t cut) {
  // Iterator offsets are signed, hence the cast. `cut` must not exceed the frame's size.
  const auto middle = frame.begin() + static_cast<long>(cut);
  return {ToHex(Bytes(frame.begin(), middle)), ToHex(Bytes(middle, frame.end()))};
}

// Once the line has echoed, bytes that begin like the frame are held.
std::vector<EchoCase> Cases() {
  // Copies as std::string, because two plain string literals cannot be joined with +.
  const std::string read = kRead;
  const std::string answer = kReadAnswer;
  // Matching starts at the first byte after the write. In the write answer in pieces, six bytes
  // match and are held; then 40 arrives where the frame has 02, and all eight come out together as
  // rest. Once the echo is complete or one byte has differed, the rest of the traffic passes until
  // the next frame, even a second copy of it. Noise in front therefore makes a true echo pass as
  // rest.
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
  // Runs from 1 to size - 1 so that neither piece is empty: seven cases for the eight-byte read.
  // The offset in the name keeps the test names unique, as gtest requires.
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    const auto [first, second] = CutAt(frame, cut);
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
  // Only the last byte completes the frame, so the final "-" is replaced by the whole echo.
  one_by_one.results.back() = "echo " + read;
  cases.push_back(one_by_one);
  return cases;
}

// Until the line has echoed nothing is held: every chunk passes at once, and
// a frame given back whole is still recognised, its start recalled.
std::vector<EchoCase> FirstEchoCases() {
  const std::string read = kRead;
  const std::string answer = kReadAnswer;
  // Bytes already passed cannot be taken back, so the split reports them instead. When the write
  // echo is cut after six bytes, these go out as rest; the next chunk completes the frame, `echo`
  // holds all eleven bytes, and `recalled` is 6, the number passed before that belonged to it. In
  // the case of the differing byte, the last chunk would complete the frame if 0E were skipped,
  // yet it stays rest.
  std::vector<EchoCase> cases = {
      {"echo_whole", read, {read}, {"echo " + read}},
      {"echo_then_answer_in_one_chunk", read, {read + " " + answer}, {"echo " + read + " | rest " + answer}},
      {"answer_split_after_its_address_and_function", read, {"01 03", "0E 00 01"}, {"rest 01 03", "rest 0E 00 01"}},
      {"write_answer_in_pieces_passes_at_once",
       kWrite,
       {"01 10 00", "64 00 01", "40 16"},
       {"rest 01 10 00", "rest 64 00 01", "rest 40 16"}},
      {"nothing_held_to_release", kWrite, {"01 10 00 64", "release"}, {"rest 01 10 00 64", "-"}},
      {"a_byte_differing_ends_the_watch",
       read,
       {"01 03", "0E", "00 01 00 07 55 C8"},
       {"rest 01 03", "rest 0E", "rest 00 01 00 07 55 C8"}},
      {"write_echo_split_after_the_bytes_its_answer_shares",
       kWrite,
       {"01 10 00 64 00 01", std::string("02 00 01 6F B4 ") + kWriteAnswer},
       {"rest 01 10 00 64 00 01", std::string("echo ") + kWrite + " | rest " + kWriteAnswer + " | recalled 6"}},
  };
  const Bytes frame = FromHex(kRead);
  for (size_t cut = 1; cut < frame.size(); ++cut) {
    const auto [first, second] = CutAt(frame, cut);
    // The whole first piece was passed before the echo was known, so the recalled count equals the
    // cut.
    cases.push_back({"echo_split_after_byte_" + std::to_string(cut),
                     read,
                     {first, second + " " + answer},
                     {"rest " + first, "echo " + read + " | rest " + answer + " | recalled " + std::to_string(cut)}});
  }
  return cases;
}

class EchoFilterTest : public testing::TestWithParam<EchoCase> {};

TEST_P(EchoFilterTest, TellsTheEchoFromTheRest) {
  // The line has echoed before, so a matching start is held back here.
  EchoFilter filter = EchoedLine();
  EXPECT_EQ(Feed(filter, GetParam()), GetParam().results);
}

INSTANTIATE_TEST_SUITE_P(Chunks, EchoFilterTest, testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

class FirstEchoTest : public testing::TestWithParam<EchoCase> {};

TEST_P(FirstEchoTest, PassesEveryChunkAndStillFindsTheEcho) {
  // A new filter has seen no echo, so the same kinds of chunk pass at once.
  EchoFilter filter;
  EXPECT_EQ(Feed(filter, GetParam()), GetParam().results);
}

INSTANTIATE_TEST_SUITE_P(Chunks, FirstEchoTest, testing::ValuesIn(FirstEchoCases()),
                         [](const auto& info) { return info.param.name; });

// The same split answer is fed before and after one whole echo. At first both pieces pass as they
// come; afterwards 01 03 is held until 0E shows that it is no echo, and the pieces come out
// joined.
TEST(EchoFilter, HoldsOnlyOnceTheLineHasEchoed) {
  EchoFilter filter;
  const EchoCase split_answer{"", kRead, {"01 03", "0E 00 01"}, {}};
  EXPECT_EQ(Feed(filter, split_answer), (std::vector<std::string>{"rest 01 03", "rest 0E 00 01"}));
  EXPECT_EQ(Feed(filter, {"", kRead, {kRead}, {}}), std::vector<std::string>{"echo " + std::string(kRead)});
  EXPECT_EQ(Feed(filter, split_answer), (std::vector<std::string>{"-", "rest 01 03 0E 00 01"}));
}

// After Reset a matching start passes at once again, as on a line that has not echoed yet.
TEST(EchoFilter, ResetForgetsThatTheLineEchoed) {
  EchoFilter filter = EchoedLine();
  filter.Reset();
  EXPECT_EQ(Feed(filter, {"", kRead, {"01 03", "0E 00 01"}, {}}),
            (std::vector<std::string>{"rest 01 03", "rest 0E 00 01"}));
}

TEST(EchoFilter, PassesEverythingBeforeAnyFrameIsWritten) {
  EchoFilter filter;
  EXPECT_EQ(Result(filter.Take(FromHex(kRead))), "rest " + std::string(kRead));
}

// Three bytes of the read's echo are held when the write is expected. They must not come out later
// as part of the new frame's traffic, so Release finds nothing.
TEST(EchoFilter, ANewFrameDropsWhatWasHeldForTheOneBefore) {
  EchoFilter filter = EchoedLine();
  filter.Expect(FromHex(kRead));
  EXPECT_EQ(Result(filter.Take(FromHex("01 03 00"))), "-");
  filter.Expect(FromHex(kWrite));
  EXPECT_TRUE(filter.Release().empty());
  // Expected anew so that the match starts at the write's first byte, whatever the Release before
  // it did to the watch.
  filter.Expect(FromHex(kWrite));
  EXPECT_EQ(Result(filter.Take(FromHex(kWrite))), std::string("echo ") + kWrite);
}

// With no frame expected, even an exact copy of the one written before Reset is rest.
TEST(EchoFilter, ResetForgetsTheFrame) {
  EchoFilter filter;
  filter.Expect(FromHex(kRead));
  filter.Reset();
  EXPECT_EQ(Result(filter.Take(FromHex(kRead))), "rest " + std::string(kRead));
}

}  // namespace
}  // namespace kvx
