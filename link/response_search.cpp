#include "link/response_search.h"

#include <optional>

#include "link/crc16.h"
#include "link/expected_response_length.h"

namespace kvx {
namespace {

// Address, function code and the two CRC bytes around the data.
constexpr size_t kShortestCheckedFrame = 5;

// From the address byte at start on: the length the function code and byte
// count give, or, for a frame that could not end within the buffer's reach,
// everything held. nullopt while the bytes that decide it are still to come.
std::optional<size_t> FrameLength(std::span<const uint8_t> held, size_t start) {
  const auto from_address = held.subspan(start);
  if (from_address.size() < kShortestCheckedFrame) return std::nullopt;
  const std::optional<size_t> expected = ExpectedResponseLength(from_address);
  if (!expected || start + *expected > kMaxReceiveBuffer) return from_address.size();
  if (*expected > from_address.size()) return std::nullopt;
  return *expected;
}

// The first address byte at or after from; held.size() when there is none.
size_t NextStart(std::span<const uint8_t> held, uint8_t unit_address, size_t from) {
  while (from < held.size() && held[from] != unit_address) ++from;
  return from;
}

}  // namespace

ResponseSearch FindResponse(std::span<const uint8_t> held, uint8_t unit_address, size_t from) {
  ResponseSearch search;
  // A failed start and the starts that fail inside it: one damaged frame,
  // or noise in front of a start that the search ends at inside it.
  bool in_run = false;
  size_t run_start = 0;
  size_t run_end = 0;
  for (size_t start = NextStart(held, unit_address, from); start < held.size();
       start = NextStart(held, unit_address, start + 1)) {
    if (in_run && start >= run_end) {
      ++search.frames_failing_crc;
      in_run = false;
    }
    const std::optional<size_t> length = FrameLength(held, start);
    if (!length) {
      search.outcome = ResponseSearch::Outcome::kAwaiting;
      search.start = start;
      search.resume_at = in_run ? run_start : start;
      return search;
    }
    if (EndsWithItsCrc(held.subspan(start, *length))) {
      search.outcome = ResponseSearch::Outcome::kAnswer;
      search.start = start;
      search.length = *length;
      return search;
    }
    if (!in_run) {
      in_run = true;
      run_start = start;
      run_end = start + *length;
    }
  }
  if (in_run) ++search.frames_failing_crc;
  return search;
}

}  // namespace kvx
