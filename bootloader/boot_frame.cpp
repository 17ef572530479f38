/*
 * Builds the payloads of the bootloader's data and end frames, wraps a payload in a frame with its
 * length and sum, and tells an acknowledgement from other bytes received.
 */
#include "bootloader/boot_frame.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

namespace kvx {

Bytes BuildBootFrame(uint8_t command, std::span<const uint8_t> payload) {
  if (payload.size() > kMaxBootPayload) throw std::length_error("boot frame payload too long");
  Bytes frame{kBootFrameStart, command, static_cast<uint8_t>(payload.size())};
  frame.insert(frame.end(), payload.begin(), payload.end());
  // The sum runs as unsigned and is then cut to its low byte: for the end frame, 0x4D + 0x66 +
  // 0x01 + 0x4B gives 0xFF.
  frame.push_back(static_cast<uint8_t>(std::accumulate(frame.begin(), frame.end(), 0u)));
  return frame;
}

Bytes DataBlockPayload(uint8_t block_number, std::span<const uint8_t> data) {
  if (data.size() > kBootBlockSize) throw std::length_error("boot block data too long");
  Bytes payload{block_number};
  payload.insert(payload.end(), data.begin(), data.end());
  payload.resize(1 + kBootBlockSize, 0xFF);
  return payload;
}

Bytes EndFramePayload() { return {'K'}; }

bool IsBootAck(std::span<const uint8_t> chunk) {
  return chunk.size() <= kLongestAckEvent && std::find(chunk.begin(), chunk.end(), kBootAck) != chunk.end();
}

}  // namespace kvx
