#include "session/line_statistics.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>

namespace kvx {

int AnswerTimeBins::BinOf(Duration took) {
  const uint64_t micros = static_cast<uint64_t>(std::max<int64_t>(took.count(), 0));
  if (micros < kLinearBins) return static_cast<int>(micros);
  const int doubling = std::bit_width(micros) - 1 - kLinearBits;
  if (doubling >= kDoublings) return kBins - 1;
  const int within = static_cast<int>(micros >> doubling) - kBinsPerDoubling;
  return kLinearBins + doubling * kBinsPerDoubling + within;
}

AnswerTimeBins::Duration AnswerTimeBins::MiddleOf(int bin) {
  if (bin < kLinearBins) return Duration(bin);
  const int doubling = (bin - kLinearBins) / kBinsPerDoubling;
  const int within = (bin - kLinearBins) % kBinsPerDoubling;
  const int64_t width = int64_t{1} << doubling;
  return Duration(((kBinsPerDoubling + within) << doubling) + width / 2);
}

AnswerTimeBins::Duration AnswerTimeBins::WidthAt(Duration took) {
  const int bin = BinOf(took);
  if (bin < kLinearBins) return Duration(1);
  return Duration(int64_t{1} << ((bin - kLinearBins) / kBinsPerDoubling));
}

void AnswerTimeBins::Add(Duration took) {
  uint32_t& bin = bins_[static_cast<size_t>(BinOf(took))];
  if (bin < std::numeric_limits<uint32_t>::max()) ++bin;
  least_ = count_ == 0 ? took : std::min(least_, took);
  greatest_ = count_ == 0 ? took : std::max(greatest_, took);
  ++count_;
}

AnswerTimeBins::Duration AnswerTimeBins::Ranked(uint64_t rank) const {
  uint64_t below = 0;
  for (int bin = 0; bin < kBins; ++bin) {
    below += bins_[static_cast<size_t>(bin)];
    if (rank < below) return MiddleOf(bin);
  }
  return greatest_;
}

AnswerTimeBins::Duration AnswerTimeBins::Median() const {
  if (count_ == 0) return Duration(0);
  const Duration middle = count_ % 2 == 1 ? Ranked(count_ / 2) : (Ranked(count_ / 2 - 1) + Ranked(count_ / 2)) / 2;
  return std::clamp(middle, least_, greatest_);
}

void LineStatistics::Count(const LineAccount& part) {
  sum_.Add(part);
  // The request left unanswered last was answered after all.
  if (part.late > 0 && last_unanswered_) last_unanswered_->account.Add(part);
  if (part.refused) {
    ++refused_[*part.refused];
  } else {
    answered_ += part.answered;
  }
  if (part.took) answer_times_.Add(*part.took);
}

uint64_t LineStatistics::refused_total() const {
  // The start value sets the type of the sum: a plain 0 would make it int.
  return std::accumulate(refused_.begin(), refused_.end(), uint64_t{0},
                         [](uint64_t sum, const auto& entry) { return sum + entry.second; });
}

std::optional<LineStatistics::AnswerTimes> LineStatistics::answer_times() const {
  if (answer_times_.count() == 0) return std::nullopt;
  return AnswerTimes{answer_times_.least(), answer_times_.Median(), answer_times_.greatest()};
}

}  // namespace kvx
