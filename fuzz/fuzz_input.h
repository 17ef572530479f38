#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "link/bytes.h"

// A broken invariant is a finding: say which, and abort so that libFuzzer
// keeps the input.
#define KVX_FUZZ_CHECK(condition)                                          \
  do {                                                                     \
    if (!(condition)) ::kvx::fuzz::Broken(#condition, __FILE__, __LINE__); \
  } while (false)

namespace kvx::fuzz {

[[noreturn]] inline void Broken(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::fflush(stderr);
  std::abort();
}

// Reads the fuzzer's bytes front to back. Past the end every read gives
// zeros or an empty span, so a harness never reads beyond the input.
class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : rest_(data, size) {}

  bool empty() const { return rest_.empty(); }
  size_t size() const { return rest_.size(); }

  uint8_t Byte() {
    if (rest_.empty()) return 0;
    const uint8_t byte = rest_.front();
    rest_ = rest_.subspan(1);
    return byte;
  }

  uint16_t Word() {
    const uint8_t high = Byte();
    return static_cast<uint16_t>(high << 8 | Byte());
  }

  // Up to count bytes, fewer at the end of the input.
  std::span<const uint8_t> Take(size_t count) {
    const auto taken = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }

  std::span<const uint8_t> Rest() { return Take(rest_.size()); }

 private:
  std::span<const uint8_t> rest_;
};

// A heap copy of exactly these bytes: code under test that reads one byte
// too far hits AddressSanitizer's red zone instead of the next input byte.
inline Bytes Exact(std::span<const uint8_t> bytes) { return Bytes(bytes.begin(), bytes.end()); }

}  // namespace kvx::fuzz
