// The record of the inputs: ten minutes kept, the oldest dropped, and what
// a CSV of it says, gaps and local times included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "session/inputs_csv.h"
#include "session/inputs_record.h"
#include "session/local_time.h"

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
  InputsRecord record;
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

  const std::string csv = InputsCsv(record);
  EXPECT_EQ(FirstLines(csv, 3),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:06:05.000+01:00,0,0,0,0,1,0,0,0,0\n"
            "0.200,2026-12-17T13:06:05.200+01:00,0,0,0,0,0,1,0,0,0\n");
  EXPECT_TRUE(csv.ends_with("\n600.000,2026-12-17T13:16:05.000+01:00,0,0,0,0,1,0,0,0,0\n"))
      << csv.substr(csv.size() - 90);
}

TEST(InputsRecordTest, ReadingsFasterThanTheAutomaticReadingKeepTheNewestWithinTheBound) {
  InputsRecord record;
  const size_t readings = InputsRecord::kMostSamples + 500;
  for (size_t n = 0; n < readings; ++n) record.Record(At(milliseconds(static_cast<long long>(n))), OnlyInput(n % 8));
  EXPECT_EQ(record.samples().size(), InputsRecord::kMostSamples);
  EXPECT_EQ(record.samples().back().time(), kMidDay + milliseconds(static_cast<long long>(readings - 1)));
  EXPECT_LE(record.BytesHeld(), 1024U * 1024U);
}

TEST(InputsRecordTest, AGapIsAnEmptyRowOnceUntilTheNextReading) {
  InputsRecord record;
  record.RecordGap(At(milliseconds(0)));  // nothing read yet: nothing to break
  InputStates fab{true, {}};
  record.Record(At(milliseconds(1000)), fab);
  record.RecordGap(At(milliseconds(1300)));
  record.RecordGap(At(milliseconds(1600)));
  record.Record(At(milliseconds(2500)), OnlyInput(7));
  EXPECT_EQ(InputsCsv(record),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:05:01.000+01:00,0,0,0,0,0,0,0,0,1\n"
            "0.300,2026-12-17T13:05:01.300+01:00,,,,,,,,,\n"
            "1.500,2026-12-17T13:05:02.500+01:00,0,0,0,0,0,0,0,1,0\n");
}

// Each row at its own offset from UTC: the clocks put back an hour between
// two readings (2026-10-25, 03:00 summer time is 02:00 winter time) leave
// the seconds counting on.
TEST(InputsRecordTest, EachRowHasTheLocalTimeWithTheOffsetItWasTakenAt) {
  InputsRecord record;
  constexpr milliseconds kSummerEnds{1'792'890'000'000};  // 2026-10-25T01:00:00Z
  record.Record({kSummerEnds - milliseconds(400), std::chrono::hours(2)}, OnlyInput(0));
  record.Record({kSummerEnds + milliseconds(600), std::chrono::hours(1)}, OnlyInput(1));
  EXPECT_EQ(InputsCsv(record),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-10-25T02:59:59.600+02:00,1,0,0,0,0,0,0,0,0\n"
            "1.000,2026-10-25T02:00:00.600+01:00,0,1,0,0,0,0,0,0,0\n");
}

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
