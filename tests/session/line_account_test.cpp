// What the line did while a request waited, and what it is counted as: the
// frames found in the bytes heard, the cause an account shows, and the
// answer times kept in bins.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "session/line_account.h"
#include "session/line_statistics.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Runs tables of cases through the line diagnosis: hex bytes through FramesIn, hand-filled
// accounts through CauseOf and CauseCode, and answer times through LineStatistics. The three parts
// share no state, and a test that counts makes its own LineStatistics. Each row carries a name
// that becomes part of its test's name, so within a suite the names must differ and hold only
// letters, digits and underscores, as GoogleTest demands. For the answer times a row gives only
// the input, and the expected figures are worked out from it by sorting.
struct FramesCase {
  const char* name;
  const char* heard;
  // In the order they stand in the bytes. A refusal keeps its high bit, so 01 83 is listed as {1,
  // 0x83} and not as function 3.
  std::vector<std::pair<int, int>> frames;  // address and function code of each
};

class FramesInTest : public testing::TestWithParam<FramesCase> {};

// Whole vectors are compared, so a frame found too many, or two in the wrong order, fails as
// surely as one missed.
TEST_P(FramesInTest, FindsEveryWholeFrameWhateverItsAddress) {
  std::vector<std::pair<int, int>> found;
  for (const HeardFrame& frame : FramesIn(FromHex(GetParam().heard)))
    found.emplace_back(frame.address, frame.function_code);
  EXPECT_EQ(found, GetParam().frames);
}

// The damaged case differs from the first only in its last byte, D0 for D1, so the checksum alone
// decides it. In the noise case the frame starts at the third byte, which needs a search that
// moves on past bytes that begin no frame.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FramesInTest,
    testing::Values(FramesCase{"an_answer", "01 03 02 01 0C B9 D1", {{1, 3}}},
                    FramesCase{"another_units_answer_after_noise", "FF 00 02 03 02 01 0C FD D1", {{2, 3}}},
                    FramesCase{"two_answers_in_a_row", "01 03 02 01 0C B9 D1 02 03 02 01 0C FD D1", {{1, 3}, {2, 3}}},
                    FramesCase{"a_refusal", "01 83 02 C0 F1", {{1, 0x83}}},
                    FramesCase{"a_write_echo", "01 10 00 64 00 01 40 16", {{1, 0x10}}},
                    FramesCase{"a_damaged_crc", "01 03 02 01 0C B9 D0", {}},
                    FramesCase{"cut_short", "02 03 02 01 0C", {}}, FramesCase{"nothing", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CauseCase {
  const char* name;
  // Only the counts that matter to a row are named; the others keep their defaults. Designated
  // initializers must follow the order in which LineAccount declares its fields.
  LineAccount account;
  SilenceCause cause;
  const char* code;
};

class CauseOfTest : public testing::TestWithParam<CauseCase> {};

// The text is checked on the cause that CauseOf returned, not on the expected one, so a wrong
// cause shows in both lines.
TEST_P(CauseOfTest, WhatCameBackMostNearlyAnAnswerNamesTheCause) {
  EXPECT_EQ(CauseOf(GetParam().account), GetParam().cause);
  EXPECT_STREQ(CauseCode(CauseOf(GetParam().account)), GetParam().code);
}

// The mixed rows fix which cause wins: a misfit over another address, another address over a bad
// checksum, a bad checksum over a start cut short. Bytes left unexplained count too: 3 bytes with
// 3 held is a cut start, while 9 bytes with none held is garbled.
INSTANTIATE_TEST_SUITE_P(
    Accounts, CauseOfTest,
    testing::Values(CauseCase{"nothing", {.written = 3, .timed_out = 3, .silent = 3}, SilenceCause::kSilent, "silent"},
                    CauseCase{"the_echo_alone",
                              {.written = 1, .timed_out = 1, .echo_only = 1, .echoes = 1},
                              SilenceCause::kEchoOnly,
                              "echo_only"},
                    CauseCase{"the_echo_and_noise",
                              {.written = 1, .timed_out = 1, .echoes = 1, .bytes = 3},
                              SilenceCause::kGarbled,
                              "garbled"},
                    CauseCase{"noise", {.written = 1, .timed_out = 1, .bytes = 9}, SilenceCause::kGarbled, "garbled"},
                    CauseCase{"a_start_then_nothing",
                              {.written = 1, .timed_out = 1, .cut_short = 1, .held = 3, .bytes = 3},
                              SilenceCause::kCutShort,
                              "cut_short"},
                    CauseCase{"a_bad_crc_before_a_start",
                              {.written = 2, .timed_out = 2, .cut_short = 1, .bytes = 10, .bad_crc = 1},
                              SilenceCause::kGarbled,
                              "garbled"},
                    CauseCase{"another_address_among_bad_crcs",
                              {.written = 3, .timed_out = 3, .bytes = 21, .bad_crc = 2, .other_address = 1},
                              SilenceCause::kOtherAddress,
                              "other_address"},
                    CauseCase{"a_misfit_among_another_addresses_answers",
                              {.written = 2, .timed_out = 2, .bytes = 14, .other_address = 1, .mismatch = 1},
                              SilenceCause::kMismatch,
                              "mismatch"},
                    CauseCase{"another_function",
                              {.written = 1, .timed_out = 1, .bytes = 8, .other_function = 1},
                              SilenceCause::kMismatch,
                              "mismatch"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bins hold any number of answer times in the same memory: a week of
// reading every 200 ms (three million) as well as a minute.
TEST(AnswerTimeBinsTest, HoldAWeekInAFewKilobytes) {
  EXPECT_LT(sizeof(LineStatistics), 8 * 1024u);
  LineStatistics statistics;
  // The times run through 1400 to 1599 again and again, 15,000 of each, so the least and the
  // greatest are known without keeping the input.
  for (int n = 0; n < 3'000'000; ++n)
    statistics.Count({.answered = 1, .took = std::chrono::microseconds(1400 + n % 200)});
  EXPECT_EQ(statistics.answered(), 3'000'000u);
  ASSERT_TRUE(statistics.answer_times().has_value());
  // Exact, not rounded to a bin: the ends are expected as they were counted.
  EXPECT_EQ(statistics.answer_times()->least, std::chrono::microseconds(1400));
  EXPECT_EQ(statistics.answer_times()->greatest, std::chrono::microseconds(1599));
}

struct TimesCase {
  const char* name;
  std::vector<int64_t> micros;
};

class AnswerTimesTest : public testing::TestWithParam<TimesCase> {};

// The least and the greatest as they were, the median within a bin's width
// of the median of the times themselves.
TEST_P(AnswerTimesTest, KeepTheFiguresShownWithinABinsWidth) {
  LineStatistics statistics;
  for (int64_t micros : GetParam().micros) statistics.Count({.answered = 1, .took = std::chrono::microseconds(micros)});
  // A copy, since the parameter is const and sorting changes the order.
  std::vector<int64_t> sorted = GetParam().micros;
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  // An even count takes the mean of the two middle times: 1400 and 1600 give 1500. An odd count
  // takes the middle one: 20, 21, 22, 23, 60 give 22.
  const int64_t median = sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  const auto times = statistics.answer_times();
  ASSERT_TRUE(times.has_value());
  EXPECT_EQ(times->least.count(), sorted.front());
  EXPECT_EQ(times->greatest.count(), sorted.back());
  // The tolerance is asked for at the true median, so it follows the bins' width at that time and
  // is no fixed number of microseconds.
  const int64_t width = AnswerTimeBins::WidthAt(std::chrono::microseconds(median)).count();
  EXPECT_LE(std::abs(times->median.count() - median), width) << "median " << median << ", bin width " << width;
}

// Both ends can be drawn, and from must not exceed to. The fixed seed gives the same times on each
// run with the same standard library, so a failure can be repeated.
std::vector<int64_t> Spread(int count, int64_t from, int64_t to, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int64_t> micros(from, to);
  std::vector<int64_t> times(static_cast<size_t>(count));
  for (int64_t& time : times) time = micros(random);
  return times;
}

// Takes a by value and appends to that copy; the caller's vector stays as it was.
std::vector<int64_t> Joined(std::vector<int64_t> a, const std::vector<int64_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// With 7000 quick and 3000 late times the median lies among the quick ones while the greatest is a
// late one, so a mean in the median's place would fail.
INSTANTIATE_TEST_SUITE_P(Times, AnswerTimesTest,
                         testing::Values(TimesCase{"one", {1487}}, TimesCase{"two", {1400, 1600}},
                                         TimesCase{"under_a_bins_width", {20, 21, 22, 23, 60}},
                                         TimesCase{"a_healthy_unit", Spread(10001, 1300, 2200, 1)},
                                         TimesCase{"a_slow_unit_answering_late", Spread(5000, 305000, 595000, 2)},
                                         TimesCase{"mostly_quick_some_late", Joined(Spread(7000, 1300, 2200, 3),
                                                                                    Spread(3000, 305000, 595000, 4))},
                                         TimesCase{"past_a_minute", {90'000'000, 120'000'000, 1500}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
