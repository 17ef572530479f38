#pragma once

#include <chrono>
#include <cstddef>

namespace kvx {

// The unit's line: 115200 baud, 8N1, so ten bits for every byte.
inline constexpr long kBaudRate = 115200;
inline constexpr long kBitsPerByte = 10;

// How long bytes take on the line, rounded up to whole milliseconds: a pause
// that must follow a frame's last byte starts this long after it is handed
// to the port.
constexpr std::chrono::milliseconds WireTime(size_t bytes) {
  const long long bits = static_cast<long long>(bytes) * kBitsPerByte;
  return std::chrono::milliseconds((bits * 1000 + kBaudRate - 1) / kBaudRate);
}

static_assert(WireTime(11) == std::chrono::milliseconds(1));
static_assert(WireTime(133) == std::chrono::milliseconds(12));

}  // namespace kvx
