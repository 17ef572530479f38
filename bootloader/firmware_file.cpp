#include "bootloader/firmware_file.h"

#include <algorithm>
#include <functional>
#include <numeric>

namespace kvx {

FirmwareCheck CheckFirmwareFile(std::span<const uint8_t> file, std::span<const uint8_t, 3> magic) {
  FirmwareCheck check;
  if (file.size() < kFirmwareMinSize || file.size() > kFirmwareMaxSize) {
    check.notices.push_back({FirmwareNotice::Kind::kErrorBox, FirmwareProblem::kBadSize});
    return check;
  }

  check.passed = true;
  if (!std::equal(magic.begin(), magic.end(), file.begin())) {
    check.passed = false;
    check.notices.push_back({FirmwareNotice::Kind::kErrorBox, FirmwareProblem::kBadFormat});
  }
  const auto covered = file.first(file.size() - 1);
  const uint8_t x = std::accumulate(covered.begin(), covered.end(), uint8_t{0}, std::bit_xor<uint8_t>());
  if (x != file.back()) {
    check.passed = false;
    check.notices.push_back({FirmwareNotice::Kind::kBeep, FirmwareProblem::kNone});
    check.notices.push_back({FirmwareNotice::Kind::kErrorBox, FirmwareProblem::kBadCheckByte});
  }
  return check;
}

}  // namespace kvx
