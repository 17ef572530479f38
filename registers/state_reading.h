#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/latest_request.h"
#include "registers/response_decision.h"

namespace kvx {

struct LedReading {
  std::array<uint8_t, 8> led_state;  // LED 1 first; 0 off, 1 green, 2 red, 3 as the unit holds it
  bool operator==(const LedReading&) const = default;
};
struct OutputReading {
  bool pk1;
  bool pk2;
  bool v12;
  bool operator==(const OutputReading&) const = default;
};

// The unit's state that a read answer carries beyond what DecideResponse
// applies: the LED and output registers wherever the read covered them, and
// the inputs when they were not the first register read. Empty fields for
// registers not read, and all empty for an answer that does not fit the read.
struct StateReading {
  std::optional<LedReading> leds;
  std::optional<OutputReading> outputs;
  std::optional<InputReading> inputs;
  bool operator==(const StateReading&) const = default;
};

StateReading ReadState(uint8_t function_code, std::span<const uint8_t> data, const LatestRequest& latest);

// The register values, decoded as the unit writes them.
LedReading LedsOf(uint16_t value);
OutputReading OutputsOf(uint16_t value);
InputReading InputsOf(uint16_t value);

}  // namespace kvx
