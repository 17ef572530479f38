#pragma once

#include <cstdint>

namespace kvx {

// The two Modbus functions the unit is driven with, and the bit an answer
// sets in the function code to say that it refused the request.
inline constexpr uint8_t kReadHoldingRegisters = 3;
inline constexpr uint8_t kWriteMultipleRegisters = 16;
inline constexpr uint8_t kExceptionBit = 0x80;

}  // namespace kvx
