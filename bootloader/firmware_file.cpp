/*
 * Checks a firmware file's size, magic and check byte, gathering the problems found.
 */
#include "bootloader/firmware_file.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace kvx {

FirmwareCheck CheckFirmwareFile(std::span<const uint8_t> file, std::span<const uint8_t, 3> magic) {
  FirmwareCheck check;
  if (file.size() < kFirmwareMinSize || file.size() > kFirmwareMaxSize) {
    check.problems.push_back(FirmwareProblem::kBadSize);
    return check;
  }

  check.passed = true;
  // The size check above guarantees the three bytes this compares.
  if (!std::equal(magic.begin(), magic.end(), file.begin())) {
    check.passed = false;
    check.problems.push_back(FirmwareProblem::kBadFormat);
  }
  const auto covered = file.first(file.size() - 1);
  // For "kvx" and a payload of 0x00: 0x6B ^ 0x76 ^ 0x78 ^ 0x00 = 0x65, the check byte expected.
  const uint8_t x = std::accumulate(covered.begin(), covered.end(), uint8_t{0}, std::bit_xor<uint8_t>());
  if (x != file.back()) {
    check.passed = false;
    check.problems.push_back(FirmwareProblem::kBadCheckByte);
  }
  return check;
}

}  // namespace kvx
