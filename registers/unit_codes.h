#pragma once

#include <cstdint>

namespace kvx {

// What each of the display's three digits shows, as the unit codes it.
enum class DigitCode : uint8_t { kDigit = 0, kDashes = 1, kBlank = 2, kAnyDigit = 3 };

// The unit's operating modes, as it numbers them.
enum class UnitMode : uint8_t { kModbus = 0, kVacuum = 1, kDispenser = 2 };

}  // namespace kvx
