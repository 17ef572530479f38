#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "registers/unit_answer.h"
#include "session/local_time.h"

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
// gap where the readings stopped coming. Older samples are dropped as new
// ones come; so is the oldest beyond kMostSamples, which bounds the memory
// even if readings come faster than the automatic reading's.
class InputsRecord {
 public:
  static constexpr std::chrono::minutes kKept{10};
  // Ten minutes at one reading every 20 ms: ten times the automatic
  // reading's pace. 16 bytes a sample, half a megabyte at most.
  static constexpr size_t kMostSamples = 30000;

  void Record(LocalTime time, const InputStates& inputs);
  // Readings stopped coming: the lanes break from here until the next one.
  // A gap after a gap adds nothing.
  void RecordGap(LocalTime time);

  const std::deque<InputsSample>& samples() const { return samples_; }
  // What the samples take in memory.
  size_t BytesHeld() const { return samples_.size() * sizeof(InputsSample); }

 private:
  void Add(const InputsSample& sample);

  std::deque<InputsSample> samples_;
};

}  // namespace kvx
