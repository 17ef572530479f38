#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvx {

// A firmware file: the magic "kvx", the payload, and a check byte that is the
// XOR of every byte before it, the magic included.
inline constexpr std::array<uint8_t, 3> kFirmwareMagic = {'k', 'v', 'x'};
inline constexpr size_t kFirmwareMinSize = 5;      // magic, one payload byte, check byte
inline constexpr size_t kFirmwareMaxSize = 65535;  // the size is held in 16 bits
// Reading this many bytes is enough to know that a file is too big.
inline constexpr size_t kFirmwareReadLimit = kFirmwareMaxSize + 1;

// What is wrong with a file; the window words it.
enum class FirmwareProblem { kNone, kBadSize, kBadFormat, kBadCheckByte };

struct FirmwareCheck {
  bool passed = false;
  std::vector<FirmwareProblem> problems;  // in the order they were found
};

// file: the whole file as loaded, or its first kFirmwareReadLimit bytes when
// it is longer. A size outside 5 to 65,535 bytes, an empty file included, is
// refused alone; otherwise the format test and the check-byte test both run,
// in this order.
FirmwareCheck CheckFirmwareFile(std::span<const uint8_t> file, std::span<const uint8_t, 3> magic = kFirmwareMagic);

}  // namespace kvx
