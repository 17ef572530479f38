#pragma once

#include <cstdint>
#include <string_view>

namespace kvx::sim {

// A number typed for kvx-sim, decimal or 0x hex, from min to max. Throws
// std::invalid_argument with a message for the user that starts with what
// was being given ("--address: must be from 1 to 255").
uint64_t NumberIn(std::string_view what, std::string_view text, uint64_t min, uint64_t max);

}  // namespace kvx::sim
