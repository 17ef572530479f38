#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kvx {

// What the latest request asked for: the register a read answer is applied
// by, how many registers it read (0 for a write, which no read answer can
// answer), and the value a one-register write wrote.
struct LatestRequest {
  uint16_t register_address = 0;
  uint16_t read_quantity = 0;
  std::optional<uint16_t> written_value;
  bool operator==(const LatestRequest&) const = default;
};

LatestRequest LatestRequestOf(uint8_t function_code, uint16_t register_address,
                              std::span<const uint8_t> payload);

}  // namespace kvx
