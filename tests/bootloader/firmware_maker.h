#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "link/bytes.h"

namespace kvx {

// A payload that holds no 0xFF, so that padding shows where it starts.
inline Bytes PayloadOf(size_t count) {
  Bytes payload(count);
  for (size_t i = 0; i < count; ++i) payload[i] = static_cast<uint8_t>(i % 251);
  return payload;
}

// "kvx", the payload, and the XOR of all bytes before the check byte.
inline Bytes FirmwareFileOf(const Bytes& payload) {
  // Sized first and filled in place: g++ 12 warns falsely on an insert behind
  // a three-byte initializer.
  Bytes file(3 + payload.size());
  file[0] = 'k';
  file[1] = 'v';
  file[2] = 'x';
  std::copy(payload.begin(), payload.end(), file.begin() + 3);
  uint8_t x = 0;
  for (uint8_t b : file) x ^= b;
  file.push_back(x);
  return file;
}

// A good file of size bytes in all (at least 4).
inline Bytes FirmwareFileOfSize(size_t size) { return FirmwareFileOf(PayloadOf(size - 4)); }

}  // namespace kvx
