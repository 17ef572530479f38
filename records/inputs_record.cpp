/*
 * Packs each reading into one word and keeps a bounded queue in which pauses appear as gaps.
 * Record and RecordGap both ask PauseEndedBefore whether the newest reading's stretch has run out,
 * then store through Add, which trims the front.
 */
#include "records/inputs_record.h"

namespace kvx {

InputsSample InputsSample::Reading(LocalTime time, const InputStates& inputs) {
  uint16_t word = 0;
  for (size_t n = 0; n < inputs.input_active.size(); ++n) {
    if (inputs.input_active[n]) word |= static_cast<uint16_t>(1U << n);
  }
  if (inputs.fab_active) word |= static_cast<uint16_t>(1U << inputs.input_active.size());
  return {time, word};
}

InputsSample InputsSample::Gap(LocalTime time) { return {time, kGapBit}; }

InputsRecord::InputsRecord(std::chrono::milliseconds reading_period) : longest_pause_(2 * reading_period) {}

void InputsRecord::Record(LocalTime time, const InputStates& inputs) {
  // The gap goes in first, as it is worked out from the newest sample. With a 200 ms period,
  // readings at 1000 and 1500 get a gap at 1400; a second reading at 1400 gets none.
  if (const std::optional<InputsSample> gap = PauseEndedBefore(time.since_epoch)) Add(*gap);
  Add(InputsSample::Reading(time, inputs));
}

void InputsRecord::RecordGap(LocalTime time) {
  if (samples_.empty() || samples_.back().IsGap()) return;
  Add(PauseEndedBefore(time.since_epoch).value_or(InputsSample::Gap(time)));
}

std::optional<InputsSample> InputsRecord::GapAfterNewest(std::chrono::milliseconds now) const {
  return PauseEndedBefore(now);
}

std::optional<InputsSample> InputsRecord::PauseEndedBefore(std::chrono::milliseconds time) const {
  if (samples_.empty() || samples_.back().IsGap()) return std::nullopt;
  const LocalTime newest = samples_.back().local_time();
  const std::chrono::milliseconds pause_ends = newest.since_epoch + longest_pause_;
  if (pause_ends >= time) return std::nullopt;
  return InputsSample::Gap({pause_ends, newest.utc_offset});
}

void InputsRecord::Add(const InputsSample& sample) {
  samples_.push_back(sample);
  // Age is measured from the sample being added, so nothing expires while no samples come.
  const std::chrono::milliseconds oldest_kept = sample.time() - kKept;
  while (!samples_.empty() && samples_.front().time() < oldest_kept) samples_.pop_front();
  while (samples_.size() > kMostSamples) samples_.pop_front();
  // What is kept begins with a reading: a gap with nothing before it breaks
  // nothing.
  while (!samples_.empty() && samples_.front().IsGap()) samples_.pop_front();
}

}  // namespace kvx
