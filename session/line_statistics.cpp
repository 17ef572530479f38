/*
 * Counts how requests ended and keeps the answer times, from which the summary is worked out on
 * demand. Answers and refusals both add a time through Took; an unanswered attempt adds none.
 */
#include "session/line_statistics.h"

#include <algorithm>
#include <numeric>

namespace kvx {

void LineStatistics::Answered(Duration took) {
  ++answered_;
  Took(took);
}

void LineStatistics::Refused(uint8_t exception_code, Duration took) {
  ++refused_[exception_code];
  Took(took);
}

void LineStatistics::Unanswered(bool cut_short) {
  ++unanswered_;
  if (cut_short) ++cut_short_;
}

void LineStatistics::Took(Duration took) { answer_times_.push_back(took); }

uint64_t LineStatistics::refused_total() const {
  // The start value sets the type of the sum: a plain 0 would make it int.
  return std::accumulate(refused_.begin(), refused_.end(), uint64_t{0},
                         [](uint64_t sum, const auto& entry) { return sum + entry.second; });
}

std::optional<LineStatistics::AnswerTimes> LineStatistics::answer_times() const {
  if (answer_times_.empty()) return std::nullopt;
  std::vector<Duration> sorted = answer_times_;
  std::sort(sorted.begin(), sorted.end());
  const size_t middle = sorted.size() / 2;
  // An even count takes the mean of the middle two: 100, 200, 400 and 900 us give 300 us.
  const Duration median = sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  return AnswerTimes{sorted.front(), median, sorted.back()};
}

}  // namespace kvx
