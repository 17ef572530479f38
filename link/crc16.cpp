/*
 * Computes the checksum bit by bit, appends it to a frame and checks it at a frame's end.
 */
#include "link/crc16.h"

namespace kvx {

uint16_t Crc16(std::span<const uint8_t> data) {
  uint16_t crc = 0xFFFF;
  for (uint8_t byte : data) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001u) : static_cast<uint16_t>(crc >> 1);
    }
  }
  return crc;
}

bool EndsWithItsCrc(std::span<const uint8_t> frame) {
  if (frame.size() < 2) return false;
  // Two bytes alone pass only as FF FF, the CRC of no data.
  const uint16_t crc = Crc16(frame.first(frame.size() - 2));
  return frame[frame.size() - 2] == (crc & 0xFF) && frame[frame.size() - 1] == (crc >> 8);
}

void AppendCrc(Bytes& frame) {
  // Taken before the first push_back, or the CRC would cover its own low byte.
  const uint16_t crc = Crc16(frame);
  frame.push_back(static_cast<uint8_t>(crc & 0xFF));
  frame.push_back(static_cast<uint8_t>(crc >> 8));
}

}  // namespace kvx
