/*
 * Lays a request out in wire order in one buffer; the CRC goes on last, once all the bytes before
 * it are in place.
 */
#include "link/request_frame.h"

#include "link/crc16.h"

namespace kvx {

Bytes BuildRequestFrame(uint8_t unit_address, uint8_t function_code, uint16_t register_address,
                        std::span<const uint8_t> payload) {
  Bytes frame;
  // Four header bytes and two of CRC.
  frame.reserve(6 + payload.size());
  frame.push_back(unit_address);
  frame.push_back(function_code);
  frame.push_back(static_cast<uint8_t>(register_address >> 8));
  frame.push_back(static_cast<uint8_t>(register_address & 0xFF));
  frame.insert(frame.end(), payload.begin(), payload.end());
  AppendCrc(frame);
  return frame;
}

}  // namespace kvx
