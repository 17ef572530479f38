/*
 * Turns whole answers into timed pieces and hands them out once the caller's clock reaches them.
 * Send cuts an answer and queues its pieces, Echo adds line echoes to the same queue, and
 * SendOutOfTurn puts an answer in a second one. Both queues stay sorted by due time, so TakeDue
 * and NextDue need to look only at their fronts.
 */
#include "sim/answer_line.h"

#include <algorithm>

namespace kvx::sim {

std::vector<Bytes> CutAnswer(std::span<const uint8_t> answer, const Faults& faults, std::mt19937& random) {
  std::vector<size_t> cuts;
  switch (faults.split) {
    case SplitMode::kWhole:
      break;
    case SplitMode::kOneByte:
      for (size_t at = 1; at < answer.size(); ++at) cuts.push_back(at);
      break;
    case SplitMode::kRandom:
      // Stops when one byte or none is left, as nothing remains to cut. The subtraction cannot
      // wrap, because a drawn size is at most what remains.
      for (size_t at = 0; answer.size() - at > 1;) {
        std::uniform_int_distribution<size_t> size(1, answer.size() - at);
        at += size(random);
        if (at < answer.size()) cuts.push_back(at);
      }
      break;
    case SplitMode::kCutPoints:
      for (size_t at : faults.cut_after) {
        // Points at 0, at the end or beyond it cut nothing. For 8 bytes, cut_after {5, 0, 2, 5, 9}
        // leaves 2 and 5, hence pieces of 2, 3 and 3 bytes.
        if (at > 0 && at < answer.size()) cuts.push_back(at);
      }
      std::sort(cuts.begin(), cuts.end());
      cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
      break;
  }
  std::vector<Bytes> pieces;
  size_t from = 0;
  // The end closes the last piece. An empty answer has 0 as its only cut and so gives no piece at
  // all.
  cuts.push_back(answer.size());
  for (size_t to : cuts) {
    if (to > from) pieces.emplace_back(answer.begin() + from, answer.begin() + to);
    from = to;
  }
  return pieces;
}

void AnswerLine::Send(std::span<const uint8_t> answer, Clock::time_point ready, const Faults& faults) {
  Clock::time_point at = ready + faults.answer_delay;
  bool first = true;
  for (Bytes& piece : CutAnswer(answer, faults, random_)) {
    if (!first) at += faults.chunk_gap;
    first = false;
    // Answers leave in order, whatever their delays.
    if (!pending_.empty()) at = std::max(at, pending_.back().due);
    if (faults.line_speed) {
      // The piece is handed over once its last byte has left the line.
      at = std::max(at, busy_until_) + kCharTime * static_cast<long>(piece.size());
      busy_until_ = at;
    }
    pending_.push_back({at, std::move(piece)});
  }
}

void AnswerLine::Echo(std::span<const uint8_t> bytes, Clock::time_point heard) {
  if (!pending_.empty()) heard = std::max(heard, pending_.back().due);
  pending_.push_back({heard, Bytes(bytes.begin(), bytes.end())});
}

void AnswerLine::SendOutOfTurn(std::span<const uint8_t> answer, Clock::time_point due) {
  // upper_bound goes past equal due times, so answers due together leave in the order they were
  // sent.
  const auto later = std::upper_bound(held_.begin(), held_.end(), due,
                                      [](Clock::time_point at, const Chunk& chunk) { return at < chunk.due; });
  held_.insert(later, Chunk{due, Bytes(answer.begin(), answer.end())});
}

std::vector<Chunk> AnswerLine::TakeDue(Clock::time_point now) {
  std::vector<Chunk> due;
  for (;;) {
    const bool pending_due = !pending_.empty() && pending_.front().due <= now;
    const bool held_due = !held_.empty() && held_.front().due <= now;
    if (!pending_due && !held_due) return due;
    // On equal due times pending_ goes first; held_ wins only when strictly earlier.
    std::deque<Chunk>& from = held_due && (!pending_due || held_.front().due < pending_.front().due) ? held_ : pending_;
    due.push_back(std::move(from.front()));
    from.pop_front();
  }
}

std::optional<Clock::time_point> AnswerLine::NextDue() const {
  if (pending_.empty() && held_.empty()) return std::nullopt;
  if (pending_.empty()) return held_.front().due;
  if (held_.empty()) return pending_.front().due;
  return std::min(pending_.front().due, held_.front().due);
}

}  // namespace kvx::sim
