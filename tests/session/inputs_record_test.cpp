// The record of the inputs: ten minutes kept, the oldest dropped, and what
// a CSV of it says, gaps included.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "session/inputs_csv.h"
#include "session/inputs_record.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAutoReadPeriod{200};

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
  for (int n = 0; n <= readings; ++n) record.Record(start + n * kAutoReadPeriod, OnlyInput(n % 8));

  const milliseconds newest = start + readings * kAutoReadPeriod;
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
            "time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,0,0,0,0,1,0,0,0,0\n"
            "0.200,0,0,0,0,0,1,0,0,0\n");
  EXPECT_TRUE(csv.ends_with("\n600.000,0,0,0,0,1,0,0,0,0\n")) << csv.substr(csv.size() - 60);
}

TEST(InputsRecordTest, ReadingsFasterThanTheAutomaticReadingKeepTheNewestWithinTheBound) {
  InputsRecord record;
  const size_t readings = InputsRecord::kMostSamples + 500;
  for (size_t n = 0; n < readings; ++n) record.Record(milliseconds(static_cast<long long>(n)), OnlyInput(n % 8));
  EXPECT_EQ(record.samples().size(), InputsRecord::kMostSamples);
  EXPECT_EQ(record.samples().back().time(), milliseconds(static_cast<long long>(readings - 1)));
  EXPECT_LE(record.BytesHeld(), 1024U * 1024U);
}

TEST(InputsRecordTest, AGapIsAnEmptyRowOnceUntilTheNextReading) {
  InputsRecord record;
  record.RecordGap(milliseconds(0));  // nothing read yet: nothing to break
  InputStates fab{true, {}};
  record.Record(milliseconds(1000), fab);
  record.RecordGap(milliseconds(1300));
  record.RecordGap(milliseconds(1600));
  record.Record(milliseconds(2500), OnlyInput(7));
  EXPECT_EQ(InputsCsv(record),
            "time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,0,0,0,0,0,0,0,0,1\n"
            "0.300,,,,,,,,,\n"
            "1.500,0,0,0,0,0,0,0,1,0\n");
}

}  // namespace
}  // namespace kvx
