#include "sim/frame_head.h"

#include <algorithm>

#include "link/crc16.h"
#include "link/function_codes.h"

namespace kvx::sim {
namespace {

constexpr uint8_t kWriteCoils = 0x0F;   // laid out as function 16
constexpr size_t kShortestRequest = 4;  // address, function, CRC
// Every fixed-length request of the protocol fits in 10 bytes.
constexpr size_t kLongestOtherRequest = 10;

bool HasByteCount(uint8_t function) { return function == kWriteMultipleRegisters || function == kWriteCoils; }

// The length a request of this function code must have, once enough of it
// is there to tell; 0 when it cannot be told yet.
size_t KnownRequestLength(std::span<const uint8_t> buffer) {
  if (!HasByteCount(buffer[1])) return 8;
  // address, function, start (2), quantity (2), byte count, data, CRC (2)
  if (buffer.size() < 7) return 0;
  return 9 + size_t{buffer[6]};
}

HeadVerdict CheckWhole(std::span<const uint8_t> buffer, size_t length) {
  if (length > kMaxRequestLength) return {HeadKind::kNotAFrame};
  if (buffer.size() < length) return {HeadKind::kNeedMore};
  if (!EndsWithItsCrc(buffer.first(length))) return {HeadKind::kNotAFrame};
  return {HeadKind::kFrame, length};
}

}  // namespace

HeadVerdict ExamineRequestHead(std::span<const uint8_t> buffer) {
  if (buffer.size() < 2) return {HeadKind::kNeedMore};
  const uint8_t function = buffer[1];
  // A request never has the exception bit set, and 0 is no function.
  if (function == 0 || (function & 0x80) != 0) return {HeadKind::kNotAFrame};
  if (function == kReadHoldingRegisters || HasByteCount(function)) {
    const size_t length = KnownRequestLength(buffer);
    if (length == 0) return {HeadKind::kNeedMore};
    return CheckWhole(buffer, length);
  }
  const size_t have = std::min(buffer.size(), kLongestOtherRequest);
  for (size_t length = kShortestRequest; length <= have; ++length) {
    if (EndsWithItsCrc(buffer.first(length))) return {HeadKind::kFrame, length};
  }
  if (buffer.size() >= kLongestOtherRequest) return {HeadKind::kNotAFrame};
  return {HeadKind::kNeedMore};
}

std::optional<size_t> RequestEndingHere(std::span<const uint8_t> buffer) {
  for (size_t start = 1; start + 8 <= buffer.size(); ++start) {
    const auto tail = buffer.subspan(start);
    if (tail[1] != kReadHoldingRegisters && tail[1] != kWriteMultipleRegisters) continue;
    if (KnownRequestLength(tail) != tail.size()) continue;
    if (EndsWithItsCrc(tail)) return start;
  }
  return std::nullopt;
}

HeadVerdict ExamineBootFrameHead(std::span<const uint8_t> buffer) {
  constexpr uint8_t kStart = 0x4D;
  if (buffer.empty()) return {HeadKind::kNeedMore};
  if (buffer[0] != kStart) return {HeadKind::kNotAFrame};
  if (buffer.size() < 3) {
    if (buffer.size() == 2 && buffer[1] != 0x65 && buffer[1] != 0x66) {
      return {HeadKind::kNotAFrame};
    }
    return {HeadKind::kNeedMore};
  }
  const bool data_block = buffer[1] == 0x65 && buffer[2] == 129;
  const bool end_frame = buffer[1] == 0x66 && buffer[2] == 1;
  if (!data_block && !end_frame) return {HeadKind::kNotAFrame};
  // start, command, length, payload, sum
  const size_t length = 4 + size_t{buffer[2]};
  if (buffer.size() < length) return {HeadKind::kNeedMore};
  return {HeadKind::kFrame, length};
}

}  // namespace kvx::sim
