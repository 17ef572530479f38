#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <span>

#include "cli/commands.h"
#include "link/bytes.h"

namespace kvx {

// Where a transfer stands after a block, for a progress display.
struct FlashProgress {
  int block = 0;  // blocks acknowledged, from 1
  int blocks = 0;
  int resends = 0;
  double bytes_per_second = 0;
  double seconds_left = 0;
};

// The firmware file, read and checked as the window checks it: the bytes,
// or CliFailure(kExitUsage) with the window's message.
Bytes ReadCheckedFirmware(const QString& path);

// One unit's update through its bootloader, as the window's Start does:
// the restart request, a second's pause, the blocks with their resends, two
// seconds' pause and the end frame. Throws CliFailure.
void FlashUnit(const UnitOptions& unit, std::span<const uint8_t> file,
               const std::function<void(const FlashProgress&)>& progress);

}  // namespace kvx
