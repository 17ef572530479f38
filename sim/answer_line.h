#pragma once

#include <deque>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "link/bytes.h"
#include "sim/faults.h"
#include "sim/line_time.h"

namespace kvx::sim {

// A piece of an answer and the instant it may be written to the line.
struct Chunk {
  Clock::time_point due;
  Bytes bytes;
};

// Cuts one answer as the split fault says.
std::vector<Bytes> CutAnswer(std::span<const uint8_t> answer, const Faults& faults, std::mt19937& random);

// The unit's transmit side: answers wait here, cut and timed by the faults,
// until they are due.
class AnswerLine {
 public:
  void Reseed(uint32_t seed) { random_.seed(seed); }
  // ready: when the request that is answered had fully arrived.
  void Send(std::span<const uint8_t> answer, Clock::time_point ready, const Faults& faults);
  // The line's echo of bytes written to it, heard at heard: in turn with
  // the answers, never cut.
  void Echo(std::span<const uint8_t> bytes, Clock::time_point heard);
  // Held on the line until due, whole, while answers sent after it overtake it.
  void SendOutOfTurn(std::span<const uint8_t> answer, Clock::time_point due);
  std::vector<Chunk> TakeDue(Clock::time_point now);
  std::optional<Clock::time_point> NextDue() const;
  void Clear() {
    pending_.clear();
    held_.clear();
  }

 private:
  std::deque<Chunk> pending_;
  std::deque<Chunk> held_;  // out of turn, by due time
  std::mt19937 random_{1};
  // When the last byte handed to the line has left it.
  Clock::time_point busy_until_{};
};

}  // namespace kvx::sim
