// The record of the inputs: ten minutes kept, the oldest dropped, a break
// wherever no reading came within two periods of the automatic reading, and
// what a CSV of it says, gaps and local times included.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "locale/local_time.h"
#include "records/inputs_csv.h"
#include "records/inputs_record.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAutoReadPeriod{200};
// 2026-12-17T12:05:00.000Z, read where the clocks are an hour ahead of UTC.
constexpr milliseconds kMidDay{1'797'509'100'000};
constexpr std::chrono::hours kCentralEurope{1};

LocalTime At(milliseconds after_mid_day) { return {kMidDay + after_mid_day, kCentralEurope}; }

InputStates OnlyInput(size_t input) {
  InputStates inputs{false, {}};
  inputs.input_active.at(input) = true;
  return inputs;
}

std::string FirstLines(const std::string& csv, int lines) {
  size_t end = 0;
  for (int n = 0; n < lines; ++n) end = csv.find('\n', end) + 1;
  return csv.substr(0, end);
}

TEST(InputsRecordTest, KeepsTenMinutesAndDropsTheOldest) {
  InputsRecord record(kAutoReadPeriod);
  // Eleven minutes of the automatic reading, IN1 to IN8 in turn.
  const milliseconds start{5000};
  const int readings = 11 * 60 * 1000 / static_cast<int>(kAutoReadPeriod.count());
  for (int n = 0; n <= readings; ++n) record.Record(At(start + n * kAutoReadPeriod), OnlyInput(n % 8));

  const milliseconds newest = kMidDay + start + readings * kAutoReadPeriod;
  ASSERT_FALSE(record.samples().empty());
  EXPECT_EQ(record.samples().back().time(), newest);
  // The first minute is gone: what is held starts ten minutes before the
  // newest, with the reading taken then.
  EXPECT_EQ(record.samples().front().time(), newest - InputsRecord::kKept);
  const int first_kept = 60 * 1000 / static_cast<int>(kAutoReadPeriod.count());
  EXPECT_TRUE(record.samples().front().Active(first_kept % 8));
  EXPECT_EQ(record.samples().size(), 3001U);
  EXPECT_LE(record.BytesHeld(), 1024U * 1024U);

  const std::string csv = InputsCsv(record, newest);
  EXPECT_EQ(FirstLines(csv, 3),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:06:05.000+01:00,0,0,0,0,1,0,0,0,0\n"
            "0.200,2026-12-17T13:06:05.200+01:00,0,0,0,0,0,1,0,0,0\n");
  EXPECT_TRUE(csv.ends_with("\n600.000,2026-12-17T13:16:05.000+01:00,0,0,0,0,1,0,0,0,0\n"))
      << csv.substr(csv.size() - 90);
}

TEST(InputsRecordTest, ReadingsFasterThanTheAutomaticReadingKeepTheNewestWithinTheBound) {
  InputsRecord record(kAutoReadPeriod);
  const size_t readings = InputsRecord::kMostSamples + 500;
  for (size_t n = 0; n < readings; ++n) record.Record(At(milliseconds(static_cast<long long>(n))), OnlyInput(n % 8));
  EXPECT_EQ(record.samples().size(), InputsRecord::kMostSamples);
  EXPECT_EQ(record.samples().back().time(), kMidDay + milliseconds(static_cast<long long>(readings - 1)));
  EXPECT_LE(record.BytesHeld(), 1024U * 1024U);
}

TEST(InputsRecordTest, AGapIsAnEmptyRowOnceUntilTheNextReading) {
  InputsRecord record(kAutoReadPeriod);
  record.RecordGap(At(milliseconds(0)));  // nothing read yet: nothing to break
  InputStates fab{true, {}};
  record.Record(At(milliseconds(1000)), fab);
  record.RecordGap(At(milliseconds(1300)));
  record.RecordGap(At(milliseconds(1600)));
  record.Record(At(milliseconds(2500)), OnlyInput(7));
  EXPECT_EQ(InputsCsv(record, At(milliseconds(2500)).since_epoch),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:05:01.000+01:00,0,0,0,0,0,0,0,0,1\n"
            "0.300,2026-12-17T13:05:01.300+01:00,,,,,,,,,\n"
            "1.500,2026-12-17T13:05:02.500+01:00,0,0,0,0,0,0,0,1,0\n");
}

// Each row at its own offset from UTC: the clocks put back an hour between
// two readings (2026-10-25, 03:00 summer time is 02:00 winter time) leave
// the seconds counting on.
TEST(InputsRecordTest, EachRowHasTheLocalTimeWithTheOffsetItWasTakenAt) {
  InputsRecord record(kAutoReadPeriod);
  constexpr milliseconds kSummerEnds{1'792'890'000'000};  // 2026-10-25T01:00:00Z
  record.Record({kSummerEnds - milliseconds(100), std::chrono::hours(2)}, OnlyInput(0));
  record.Record({kSummerEnds + milliseconds(100), std::chrono::hours(1)}, OnlyInput(1));
  EXPECT_EQ(InputsCsv(record, kSummerEnds + milliseconds(100)),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-10-25T02:59:59.900+02:00,1,0,0,0,0,0,0,0,0\n"
            "0.200,2026-10-25T02:00:00.100+01:00,0,1,0,0,0,0,0,0,0\n");
}

// What went into the record: a reading of one input active, or a gap (the
// inputs gone stale), this long after the first.
struct Step {
  milliseconds at;
  std::optional<size_t> input;
};

Step ReadingAt(long long ms, size_t input = 0) { return {milliseconds(ms), input}; }
Step GapAt(long long ms) { return {milliseconds(ms), std::nullopt}; }

struct BreakCase {
  const char* name;
  milliseconds period;  // the automatic reading's
  std::vector<Step> steps;
  milliseconds saved_at;  // after the first
  // The CSV's rows without the header and the local times.
  std::vector<std::string> rows;
};

class InputsBreakTest : public testing::TestWithParam<BreakCase> {};

// The CSV's rows after the header, each without its local time.
std::vector<std::string> RowsWithoutLocalTimes(const std::string& csv) {
  std::vector<std::string> rows;
  size_t start = csv.find('\n') + 1;
  while (start < csv.size()) {
    const size_t end = csv.find('\n', start);
    const std::string row = csv.substr(start, end - start);
    const size_t time_ends = row.find(',');
    rows.push_back(row.substr(0, time_ends) + row.substr(row.find(',', time_ends + 1)));
    start = end + 1;
  }
  return rows;
}

// A lane holds only between readings that came within two periods of one
// another: anywhere else the CSV has its empty row, where the two periods
// after the last reading ended, or where the inputs went stale if that was
// sooner.
TEST_P(InputsBreakTest, TheRowsBreakWhereNoReadingCameWithinTwoPeriods) {
  InputsRecord record(GetParam().period);
  for (const Step& step : GetParam().steps) {
    if (step.input) {
      record.Record(At(step.at), OnlyInput(*step.input));
    } else {
      record.RecordGap(At(step.at));
    }
  }
  EXPECT_EQ(RowsWithoutLocalTimes(InputsCsv(record, At(GetParam().saved_at).since_epoch)), GetParam().rows);
}

const char* const kIn1 = "1,0,0,0,0,0,0,0,0";
const char* const kIn2 = "0,1,0,0,0,0,0,0,0";
const char* const kNone = ",,,,,,,,";

std::string Row(const char* time, const char* cells) { return std::string(time) + ',' + cells; }

INSTANTIATE_TEST_SUITE_P(Pauses, InputsBreakTest,
                         testing::Values(BreakCase{"readings_a_period_apart_follow_one_another",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(200, 1), ReadingAt(400)},
                                                   milliseconds(500),
                                                   {Row("0.000", kIn1), Row("0.200", kIn2), Row("0.400", kIn1)}},
                                         BreakCase{"a_turn_skipped_still_follows",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(400, 1)},
                                                   milliseconds(800),
                                                   {Row("0.000", kIn1), Row("0.400", kIn2)}},
                                         BreakCase{"a_reading_later_than_two_periods_has_a_gap_before_it",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(401, 1)},
                                                   milliseconds(401),
                                                   {Row("0.000", kIn1), Row("0.400", kNone), Row("0.401", kIn2)}},
                                         BreakCase{"single_reads_minutes_apart_are_each_a_point",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(180'000, 1), ReadingAt(300'000)},
                                                   milliseconds(300'100),
                                                   {Row("0.000", kIn1), Row("0.400", kNone), Row("180.000", kIn2),
                                                    Row("180.400", kNone), Row("300.000", kIn1)}},
                                         BreakCase{"the_newest_reading_holds_two_periods",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(200, 1)},
                                                   milliseconds(600),
                                                   {Row("0.000", kIn1), Row("0.200", kIn2)}},
                                         BreakCase{"the_newest_reading_ends_once_two_periods_passed",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), ReadingAt(200, 1)},
                                                   milliseconds(601),
                                                   {Row("0.000", kIn1), Row("0.200", kIn2), Row("0.600", kNone)}},
                                         BreakCase{"stale_within_two_periods_breaks_there",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), GapAt(150)},
                                                   milliseconds(10'000),
                                                   {Row("0.000", kIn1), Row("0.150", kNone)}},
                                         BreakCase{"stale_long_after_the_last_reading_breaks_where_readings_stopped",
                                                   kAutoReadPeriod,
                                                   {ReadingAt(0), GapAt(73'000), ReadingAt(75'000, 1)},
                                                   milliseconds(75'000),
                                                   {Row("0.000", kIn1), Row("0.400", kNone), Row("75.000", kIn2)}},
                                         BreakCase{"the_pause_follows_the_period",
                                                   milliseconds(40),
                                                   {ReadingAt(0), ReadingAt(80, 1), ReadingAt(200)},
                                                   milliseconds(200),
                                                   {Row("0.000", kIn1), Row("0.080", kIn2), Row("0.160", kNone),
                                                    Row("0.200", kIn1)}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Newfoundland is two and a half hours behind UTC: the offset in hours and
// minutes, either side of UTC.
TEST(LocalTimeTest, TheOffsetIsGivenInHoursAndMinutes) {
  EXPECT_EQ(IsoTimeWithOffset(DateTimeOf({milliseconds(1'000), std::chrono::minutes(-150)})),
            "1969-12-31T21:30:01.000-02:30");
  EXPECT_EQ(IsoTimeWithOffset(DateTimeOf({kMidDay, std::chrono::seconds(0)})), "2026-12-17T12:05:00.000+00:00");
  EXPECT_EQ(IsoTimeWithOffset(DateTimeOf(At(milliseconds(7)))), "2026-12-17T13:05:00.007+01:00");
}

}  // namespace
}  // namespace kvx
