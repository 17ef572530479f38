#pragma once

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>

#include "sim/device_model.h"
#include "tests/support/hex.h"

namespace kvx::sim {

// A made-up instant: the model only ever sees the times a test gives it.
inline const Clock::time_point kStart = Clock::time_point{} + std::chrono::hours(1);

// Every byte the unit has yet to send, however late, as one hex string.
inline std::string AllStillToBeSent(DeviceModel& model) {
  Bytes sent;
  for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) {
    sent.insert(sent.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  return ToHex(sent);
}

inline std::string AnswerTo(DeviceModel& model, const Bytes& bytes, Clock::time_point at = kStart) {
  model.Feed(bytes, at);
  return AllStillToBeSent(model);
}

inline std::string AnswerTo(DeviceModel& model, std::string_view hex) { return AnswerTo(model, FromHex(hex)); }

// A bootloader data block as the tool frames it: "M", 0x65, length 129,
// block number, 128 data bytes, then the low byte of the sum of them all.
inline Bytes BlockFrame(uint8_t number, const Bytes& data) {
  // Sized first and filled in place: g++ 12 warns falsely on an insert behind
  // a short initializer.
  Bytes frame(4 + data.size());
  frame[0] = 0x4D;
  frame[1] = 0x65;
  frame[2] = 0x81;
  frame[3] = number;
  std::copy(data.begin(), data.end(), frame.begin() + 4);
  frame.push_back(static_cast<uint8_t>(std::accumulate(frame.begin(), frame.end(), 0u)));
  return frame;
}

}  // namespace kvx::sim
