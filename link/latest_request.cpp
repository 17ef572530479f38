#include "link/latest_request.h"

#include "link/function_codes.h"

namespace kvx {

LatestRequest LatestRequestOf(uint8_t function_code, uint16_t register_address,
                              std::span<const uint8_t> payload) {
  // A read's payload is the quantity, high byte first; a one-register
  // write's is the quantity 1, the byte count 2, then the value.
  constexpr size_t kOneRegisterWrite = 5;
  if (function_code == kReadHoldingRegisters && payload.size() >= 2) {
    return {register_address, static_cast<uint16_t>(payload[0] << 8 | payload[1]), std::nullopt};
  }
  if (function_code == kWriteMultipleRegisters && payload.size() == kOneRegisterWrite && payload[1] == 1) {
    return {register_address, 0, static_cast<uint16_t>(payload[3] << 8 | payload[4])};
  }
  return {register_address, 0, std::nullopt};
}

}  // namespace kvx
