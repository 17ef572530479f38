#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// The bootloader's own framing: "M", command, payload length N, payload, and
// the low 8 bits of the sum of every byte before it.
inline constexpr uint8_t kBootFrameStart = 'M';
inline constexpr uint8_t kBootDataBlock = 0x65;
inline constexpr uint8_t kBootEnd = 0x66;
inline constexpr size_t kBootBlockSize = 128;
// The unit answers each data block with this one byte.
inline constexpr uint8_t kBootAck = '!';
// The sum is counted in 8 bits over N + 3 bytes.
inline constexpr size_t kMaxBootPayload = 252;

// Throws std::length_error for a payload longer than kMaxBootPayload.
Bytes BuildBootFrame(uint8_t command, std::span<const uint8_t> payload);

// The block number, then data padded with 0xFF to a whole block.
// Throws std::length_error when data is longer than a block.
Bytes DataBlockPayload(uint8_t block_number, std::span<const uint8_t> data);

// The end frame carries the single byte "K".
Bytes EndFramePayload();

// The longest receive event that may be the acknowledgement: a "!" with the
// noise a line puts around it (a driver taking or releasing the line). Five
// bytes could be a whole Modbus answer, or part of a block's echo on a line
// not yet known to echo, and a "!" in them is data.
inline constexpr size_t kLongestAckEvent = 4;

// Whether one receive event brought the acknowledgement: a "!" among at most
// kLongestAckEvent bytes. It counts once however many it holds: the wait for
// the answers still owed (bootloader/boot_transfer.h) makes up for two in one
// event, while a noise byte "!" counted as a second answer could acknowledge
// the next block before it is taken.
bool IsBootAck(std::span<const uint8_t> chunk);

}  // namespace kvx
