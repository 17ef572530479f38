#pragma once

#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// Every unit obeys a request to this address and none answers it.
inline constexpr uint8_t kBroadcastAddress = 0;

// A Modbus RTU request: unit address, function code, register (high byte
// first), the caller's payload unchanged, then the CRC low byte first.
Bytes BuildRequestFrame(uint8_t unit_address, uint8_t function_code, uint16_t register_address,
                        std::span<const uint8_t> payload);

}  // namespace kvx
