#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kvx {

// How many bytes, from the address byte on, the response that starts there
// takes: 5 + byte count for function 3, 8 for function 16, 5 for an exception
// (top bit of the function code set), and 5 for any other code, which is
// checked as soon as four bytes follow the address. nullopt while the bytes
// that decide it (function code, byte count) have not all arrived.
std::optional<size_t> ExpectedResponseLength(std::span<const uint8_t> from_address_byte);

}  // namespace kvx
