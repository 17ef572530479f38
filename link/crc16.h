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

// A frame of at least two bytes whose last two are the CRC of the rest.
bool EndsWithItsCrc(std::span<const uint8_t> frame);

}  // namespace kvx
