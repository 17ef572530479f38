/*
 * Reads one unsigned number and checks its range, so that callers can narrow the result without
 * losing digits.
 */
#include "sim/number_text.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace kvx::sim {

uint64_t NumberIn(std::string_view what, std::string_view text, uint64_t min, uint64_t max) {
  const auto refuse = [what](const std::string& why) { throw std::invalid_argument(std::string(what) + ": " + why); };
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    text.remove_prefix(2);
    base = 16;
  }
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The whole text must be used up: from_chars stops at the first character it cannot take, so 12x
  // ends after 12 and is refused, as is a bare 0x.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    refuse("'" + std::string(text) + "' is not a number");
  }
  if (value < min || value > max) {
    refuse("must be from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

}  // namespace kvx::sim
