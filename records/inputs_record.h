#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

#include "locale/local_time.h"
#include "registers/unit_answer.h"

namespace kvx {

// One reading of the inputs, or a reading that did not come, at its local
// time. Compact, as ten minutes of them are kept: the time, its offset from
// UTC and one word.
class InputsSample {
 public:
  // IN1 to IN8, then FAB.
  static constexpr size_t kLanes = 9;

  static InputsSample Reading(LocalTime time, const InputStates& inputs);
  static InputsSample Gap(LocalTime time);

  // Since 1970, UTC: what orders and spaces the samples.
  std::chrono::milliseconds time() const { return time_; }
  LocalTime local_time() const { return {time_, std::chrono::seconds(utc_offset_s_)}; }
  bool IsGap() const { return (word_ & kGapBit) != 0; }
  // Lane 0 is IN1, lane 8 FAB; a gap has no lane active.
  bool Active(size_t lane) const { return lane < kLanes && ((word_ >> lane) & 1U) != 0; }

 private:
  static constexpr uint16_t kGapBit = 0x8000;
  InputsSample(LocalTime time, uint16_t word)
      : time_(time.since_epoch), utc_offset_s_(static_cast<int32_t>(time.utc_offset.count())), word_(word) {}

  std::chrono::milliseconds time_;
  int32_t utc_offset_s_;
  uint16_t word_;  // bit n: lane n active
};

// The inputs over the last ten minutes, oldest first: each reading, and a
// gap where the readings stopped coming. Two readings in a row, with no gap
// between them, are one stretch of the inputs read; a reading followed by a
// gap, or by nothing yet, is where its stretch ends, and a reading alone is
// a point. Older samples are dropped as new ones come; so is the oldest
// beyond kMostSamples, which bounds the memory even if readings come faster
// than the automatic reading's.
class InputsRecord {
 public:
  static constexpr std::chrono::minutes kKept{10};
  // Ten minutes at one reading every 20 ms: ten times the automatic
  // reading's pace. 16 bytes a sample, half a megabyte at most.
  static constexpr size_t kMostSamples = 30000;

  // reading_period: the automatic reading's. A reading that comes within two
  // of them still follows the one before: one turn may be skipped while
  // another request has the line.
  explicit InputsRecord(std::chrono::milliseconds reading_period);

  // A reading that comes later than two periods after the one before has a
  // gap put before it, where those two periods ended.
  void Record(LocalTime time, const InputStates& inputs);
  // Readings stopped coming (the unit silent, STOP, a lost line): the lanes
  // break from here, or from where two periods after the newest reading
  // ended if that was sooner, until the next reading. A gap after a gap
  // adds nothing.
  void RecordGap(LocalTime time);

  const std::deque<InputsSample>& samples() const { return samples_; }
  // The gap after the newest reading once two periods have passed since it
  // with no reading: not yet a sample, as only the next reading or gap
  // makes it one; none while the newest reading is recent, or is a gap.
  std::optional<InputsSample> GapAfterNewest(std::chrono::milliseconds now) const;
  // What the samples take in memory.
  size_t BytesHeld() const { return samples_.size() * sizeof(InputsSample); }

 private:
  // The gap where two periods after the newest reading ended, when that was
  // before `time`; none after a gap.
  std::optional<InputsSample> PauseEndedBefore(std::chrono::milliseconds time) const;
  void Add(const InputsSample& sample);

  // Two periods: the longest pause within a stretch.
  std::chrono::milliseconds longest_pause_;
  std::deque<InputsSample> samples_;
};

}  // namespace kvx
