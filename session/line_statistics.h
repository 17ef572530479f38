#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kvx {

// What the line did since the connection began, for the field: requests
// written (each attempt), how each ended, answers that could not be taken,
// the adapter's echoes set aside, and how long the unit took to answer.
// The window and kvxctl show the same counts, from here.
class LineStatistics {
 public:
  using Duration = std::chrono::microseconds;

  struct AnswerTimes {
    Duration least;
    Duration median;
    Duration greatest;
  };

  void Sent() { ++sent_; }
  // The unit answered the request on the line after `took`.
  void Answered(Duration took);
  void Refused(uint8_t exception_code, Duration took);
  // An attempt got no answer in its time; cut_short: part of an answer had
  // come, never the rest.
  void Unanswered(bool cut_short);
  void BadCrc() { ++bad_crc_; }
  void Echo() { ++echoes_; }

  uint64_t sent() const { return sent_; }
  uint64_t answered() const { return answered_; }
  uint64_t unanswered() const { return unanswered_; }
  // By exception code.
  const std::map<uint8_t, uint64_t>& refused() const { return refused_; }
  uint64_t refused_total() const;
  uint64_t bad_crc() const { return bad_crc_; }
  uint64_t cut_short() const { return cut_short_; }
  uint64_t echoes() const { return echoes_; }
  // Of the answers and refusals; none before the first.
  std::optional<AnswerTimes> answer_times() const;

 private:
  void Took(Duration took);

  uint64_t sent_ = 0;
  uint64_t answered_ = 0;
  uint64_t unanswered_ = 0;
  std::map<uint8_t, uint64_t> refused_;
  uint64_t bad_crc_ = 0;
  uint64_t cut_short_ = 0;
  uint64_t echoes_ = 0;
  // Kept whole for the median: a day of reading every 200 ms is under
  // half a million, two megabytes.
  std::vector<Duration> answer_times_;
};

}  // namespace kvx
