#pragma once

#include <cstdint>
#include <vector>

namespace kvx {

// A counted string of bytes: 0x00 is data like any other value.
using Bytes = std::vector<uint8_t>;

}  // namespace kvx
