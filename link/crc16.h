#pragma once

#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// CRC-16/MODBUS: init 0xFFFF, reflected polynomial 0xA001, no final XOR.
// On the wire the low byte goes first.
uint16_t Crc16(std::span<const uint8_t> data);

// Appends the CRC of everything in frame, low byte first.
void AppendCrc(Bytes& frame);

}  // namespace kvx
