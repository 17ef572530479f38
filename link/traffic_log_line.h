#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kvx {

// The bytes of a traffic log line, "01,03,00,01,": two upper-case hex digits
// and a comma for every byte, the last one included. The log puts "TX: " or
// "RX: " in front.
inline std::string TrafficLogLine(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string line;
  line.reserve(3 * bytes.size());
  for (uint8_t byte : bytes) {
    line += kDigits[byte >> 4];
    line += kDigits[byte & 0x0F];
    line += ',';
  }
  return line;
}

}  // namespace kvx
