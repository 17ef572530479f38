#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/bytes.h"

namespace kvx::sim {

// What the unit holds, as a test or the operator sees and sets it.
struct UnitState {
  uint8_t address = 1;
  uint16_t display = 0;  // register 1
  uint16_t leds = 0;     // register 2
  uint16_t outputs = 0;  // register 3
  uint16_t inputs = 0;   // register 4: FAB in the high byte, inputs 1 to 8 low
  std::array<uint16_t, 3> registers_5_to_7{};
  uint8_t firmware_version = 12;
  uint8_t mode = 0;  // 0 Mod Bus, 1 Odkurzacz, 2 Dozownik
};

// The answer to one request: function code and data, without address and
// CRC. A write to register 100 also hands back its command, which the unit
// carries out only after answering.
struct RequestOutcome {
  Bytes answer;
  std::optional<uint16_t> device_command;
};

// Functions 3 and 16 over registers 1 to 7 and 100. Exception 01 for other
// functions, 02 for registers the unit lacks or cannot write, 03 for a
// malformed quantity or byte count. pdu: function code and data.
RequestOutcome ServeRequest(UnitState& state, std::span<const uint8_t> pdu);

}  // namespace kvx::sim
