#pragma once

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
  Bytes file{'k', 'v', 'x'};
  file.insert(file.end(), payload.begin(), payload.end());
  uint8_t x = 0;
  for (uint8_t b : file) x ^= b;
  file.push_back(x);
  return file;
}

// A good file of size bytes in all (at least 4).
inline Bytes FirmwareFileOfSize(size_t size) { return FirmwareFileOf(PayloadOf(size - 4)); }

}  // namespace kvx
