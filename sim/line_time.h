#pragma once

#include <chrono>

namespace kvx::sim {

// The model never reads a clock: every call is told what time it is, so tests
// drive it with made-up instants.
using Clock = std::chrono::steady_clock;

// One character on the line at 115200 baud: start bit, 8 data bits, stop bit.
inline constexpr std::chrono::nanoseconds kCharTime{86806};

}  // namespace kvx::sim
