#include "link/latest_request.h"

#include "link/function_codes.h"

namespace kvx {

LatestRequest LatestRequestOf(uint8_t function_code, uint16_t register_address,
                              std::span<const uint8_t> payload) {
  // A read's payload is the quantity, high byte first.
  if (function_code != kReadHoldingRegisters || payload.size() < 2) return {register_address, 0};
  return {register_address, static_cast<uint16_t>(payload[0] << 8 | payload[1])};
}

}  // namespace kvx
