/*
 * Parses hex text leniently and prints bytes in one fixed form, so a round trip evens out spacing
 * and case.
 */
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "link/bytes.h"

namespace kvx {

// "01 03 0A" <-> {0x01, 0x03, 0x0A}: tables of cases read like wire dumps.
inline Bytes FromHex(std::string_view text) {
  Bytes out;
  int nibbles = 0;
  uint8_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else
      continue;
    value = static_cast<uint8_t>((value << 4) | digit);
    // Separators don't close a byte: "1 2" gives 0x12, and a last unpaired digit, the 3 in "123",
    // is dropped.
    if (++nibbles == 2) {
      out.push_back(value);
      nibbles = 0;
      value = 0;
    }
  }
  return out;
}

inline std::string ToHex(const Bytes& bytes) {
  std::string out;
  // Room for a space, two digits and the terminator.
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    out += buf;
  }
  return out;
}

}  // namespace kvx
