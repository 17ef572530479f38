#pragma once

#include <chrono>
#include <string>

#include "sim/device_model.h"
#include "tests/support/hex.h"

namespace kvx::sim {

// A made-up instant: the model only ever sees the times a test gives it.
inline const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// Feeds hex at kStart and returns every byte the unit will send, however
// late, as one hex string.
inline std::string AnswerTo(DeviceModel& model, std::string_view request_hex) {
  model.Feed(FromHex(request_hex), kStart);
  Bytes sent;
  for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) {
    sent.insert(sent.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  return ToHex(sent);
}

}  // namespace kvx::sim
