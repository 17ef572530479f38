#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kvx::sim {

// What the bytes at the front of the receive buffer are.
enum class HeadKind {
  kNeedMore,   // a frame may still complete here
  kFrame,      // a whole frame of `length` bytes
  kNotAFrame,  // no frame starts at the first byte
};

struct HeadVerdict {
  HeadKind kind;
  size_t length = 0;
};

// The longest request a Modbus RTU serial line carries.
inline constexpr size_t kMaxRequestLength = 256;

// A Modbus request from the first byte: function 3 is 8 bytes, 15 and 16 go
// by their byte count, any other function is the shortest length from 4 to
// 10 bytes with a matching CRC. Only frames whose CRC matches are kFrame.
HeadVerdict ExamineRequestHead(std::span<const uint8_t> buffer);

// Where a function 3 or 16 request with a good CRC starts, if one ends exactly
// at the end of buffer after offset 0: lets the unit skip a stale partial
// frame as soon as the next whole request has arrived.
std::optional<size_t> RequestEndingHere(std::span<const uint8_t> buffer);

// A bootloader frame from the first byte: "M", command 0x65 with length 129
// or 0x66 with length 1. kFrame says nothing about its sum.
HeadVerdict ExamineBootFrameHead(std::span<const uint8_t> buffer);

}  // namespace kvx::sim
