/*
 * Packs each reading into one word and queues it; readings and gaps both go through Add, which
 * trims the queue from the front.
 */
#include "session/inputs_record.h"

namespace kvx {

InputsSample InputsSample::Reading(LocalTime time, const InputStates& inputs) {
  uint16_t word = 0;
  for (size_t n = 0; n < inputs.input_active.size(); ++n) {
    if (inputs.input_active[n]) word |= static_cast<uint16_t>(1U << n);
  }
  // FAB takes the bit after the last input: with eight inputs, IN1 and FAB active give 0x0101.
  if (inputs.fab_active) word |= static_cast<uint16_t>(1U << inputs.input_active.size());
  return {time, word};
}

InputsSample InputsSample::Gap(LocalTime time) { return {time, kGapBit}; }

void InputsRecord::Record(LocalTime time, const InputStates& inputs) { Add(InputsSample::Reading(time, inputs)); }

void InputsRecord::RecordGap(LocalTime time) {
  // An empty record takes no gap either, as there is no reading yet to break from.
  if (samples_.empty() || samples_.back().IsGap()) return;
  Add(InputsSample::Gap(time));
}

void InputsRecord::Add(const InputsSample& sample) {
  samples_.push_back(sample);
  // Age is measured from the sample just added, so one exactly ten minutes older stays.
  const std::chrono::milliseconds oldest_kept = sample.time() - kKept;
  while (!samples_.empty() && samples_.front().time() < oldest_kept) samples_.pop_front();
  while (samples_.size() > kMostSamples) samples_.pop_front();
}

}  // namespace kvx
