#pragma once

#include <functional>

namespace kvx {

// Asks the driver of an open serial port, by its file descriptor, to hand
// on received bytes at once instead of after a USB adapter's latency timer;
// true when granted. Asked on Linux only.
using LowLatencyRequest = std::function<bool(int fd)>;

// The driver's own answer; false where there is no such request.
bool AskDriverForLowLatency(int fd);

}  // namespace kvx
