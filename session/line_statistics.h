#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>

#include "registers/bus_address.h"
#include "session/line_account.h"

namespace kvx {

// Answer times in bins, so that a week of reading every 200 ms takes no more
// memory than a minute: 1 µs wide up to 32 µs, then 32 bins to each
// doubling, each at most 1/32 of its times wide (32 µs at 1.5 ms, 8 ms at
// 300 ms), up to 71 minutes, past the longest answer time and its guard;
// a time past the last bin counts in the last. The least and the greatest
// are kept as they were.
class AnswerTimeBins {
 public:
  using Duration = std::chrono::microseconds;

  void Add(Duration took);
  uint64_t count() const { return count_; }
  Duration least() const { return least_; }
  Duration greatest() const { return greatest_; }
  // The middle of the bin that holds the middle time (the two middle ones
  // when the count is even), kept within the least and the greatest: within
  // a bin's width of the median of the times themselves.
  Duration Median() const;
  // How wide the bin is that holds this time.
  static Duration WidthAt(Duration took);

 private:
  static constexpr int kLinearBits = 5;
  static constexpr int kLinearBins = 1 << kLinearBits;
  static constexpr int kBinsPerDoubling = kLinearBins;
  static constexpr int kDoublings = 27;  // from 32 µs to about 71 minutes
  static constexpr int kBins = kLinearBins + kBinsPerDoubling * kDoublings;

  static int BinOf(Duration took);
  static Duration MiddleOf(int bin);
  // The middle of the bin holding the time ranked so (from 0).
  Duration Ranked(uint64_t rank) const;

  std::array<uint32_t, kBins> bins_{};
  uint64_t count_ = 0;
  Duration least_{0};
  Duration greatest_{0};
};

// What the line did since the connection began, for the field, counted from
// the accounts of the requests (LineAccount) and nothing else: requests
// written (each attempt), how each ended, answers that came late or could
// not be taken and why, the adapter's echoes set aside, how long the unit
// took to answer, and what the last request left unanswered showed. The
// window and kvxctl show the same counts, from here.
class LineStatistics {
 public:
  using Duration = LineAccount::Duration;

  // As shown: milliseconds with their fraction.
  static double InMilliseconds(Duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
  }

  struct AnswerTimes {
    Duration least;
    Duration median;
    Duration greatest;
  };

  // The request left unanswered last: whom it asked, and what its last
  // attempt showed.
  struct Unanswered {
    BusAddress asked;
    LineAccount account;
  };

  // One part of a request's account, or of what came with no request.
  void Count(const LineAccount& part);
  // An attempt went unanswered; its account, the end included.
  void KeepUnanswered(BusAddress asked, const LineAccount& attempt) { last_unanswered_ = Unanswered{asked, attempt}; }

  uint64_t sent() const { return sum_.written; }
  uint64_t answered() const { return answered_; }
  uint64_t unanswered() const { return sum_.timed_out; }
  // Of the unanswered, answered afterwards.
  uint64_t late() const { return sum_.late; }
  // By exception code.
  const std::map<uint8_t, uint64_t>& refused() const { return refused_; }
  uint64_t refused_total() const;
  uint64_t bad_crc() const { return sum_.bad_crc; }
  uint64_t cut_short() const { return sum_.cut_short; }
  uint64_t echoes() const { return sum_.echoes; }
  uint64_t other_address() const { return sum_.other_address; }
  // From the unit asked, its CRC right, yet no answer to the request.
  uint64_t mismatched() const { return sum_.mismatch + sum_.other_function; }
  // Bytes heard as the connection began, before its first request.
  uint64_t set_aside() const { return sum_.set_aside; }
  // Of the answers and refusals, late ones included; none before the first.
  std::optional<AnswerTimes> answer_times() const;
  const std::optional<Unanswered>& last_unanswered() const { return last_unanswered_; }

 private:
  LineAccount sum_;
  uint64_t answered_ = 0;  // in time, refusals aside
  std::map<uint8_t, uint64_t> refused_;
  AnswerTimeBins answer_times_;
  std::optional<Unanswered> last_unanswered_;
};

}  // namespace kvx
