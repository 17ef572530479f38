#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kvx {

// "TX: 01,03,00,01," — two upper-case hex digits and a comma for every byte,
// the last one included.
inline std::string TrafficLogLine(std::string_view prefix, std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line(prefix);
  line.reserve(prefix.size() + 3 * bytes.size());
  for (uint8_t byte : bytes) {
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0x0F];
    line += ',';
  }
  return line;
}

}  // namespace kvx
