/*
 * Decodes a read answer into the LED, output and input states it carries. ReadState first checks
 * the answer against the latest request, then finds each register's two bytes by its distance from
 * the first register read and hands the word to LedsOf, OutputsOf or InputsOf. An answer that does
 * not fit leaves all fields empty.
 */
#include "registers/state_reading.h"

#include "registers/register_map.h"

namespace kvx {

LedReading LedsOf(uint16_t value) {
  LedReading reading{};
  for (size_t n = 0; n < reading.led_state.size(); ++n) {
    // Two bits for each LED, lowest first: 0x0009 gives LED 1 green (1) and LED 2 red (2).
    reading.led_state[n] = static_cast<uint8_t>((value >> (2 * n)) & 3);
  }
  return reading;
}

OutputReading OutputsOf(uint16_t value) { return {(value & 1) != 0, (value & 2) != 0, (value & 4) != 0}; }

InputReading InputsOf(uint16_t value) {
  const auto high = static_cast<uint8_t>(value >> 8);
  const auto low = static_cast<uint8_t>(value & 0xFF);
  // Only a high byte of exactly 1 counts as FAB active: 0x0105 gives FAB with inputs 1 and 3.
  InputReading reading{high == 1, {}};
  for (size_t n = 0; n < reading.input_active.size(); ++n) {
    reading.input_active[n] = (low >> n) & 1;
  }
  return reading;
}

StateReading ReadState(uint8_t function_code, std::span<const uint8_t> data, const LatestRequest& latest) {
  StateReading state;
  if (function_code != kReadHoldingRegisters || latest.read_quantity == 0) return state;
  // The byte count must fit the read, and the data must hold every byte it
  // counts.
  const size_t byte_count = 2u * latest.read_quantity;
  if (data.empty() || data[0] != byte_count || data.size() < 1 + byte_count) return state;
  const auto value_of = [&](uint16_t register_address) -> std::optional<uint16_t> {
    if (register_address < latest.register_address) return std::nullopt;
    // In a read of 3 registers from register 2, register 4 has index 2, so its value is in data[5]
    // and data[6].
    const size_t index = register_address - latest.register_address;
    if (index >= latest.read_quantity) return std::nullopt;
    return static_cast<uint16_t>(data[1 + 2 * index] << 8 | data[2 + 2 * index]);
  };
  if (const auto leds = value_of(LedRegister)) state.leds = LedsOf(*leds);
  if (const auto outputs = value_of(OutputRegister)) state.outputs = OutputsOf(*outputs);
  if (latest.register_address != InputRegister) {
    if (const auto inputs = value_of(InputRegister)) state.inputs = InputsOf(*inputs);
  }
  return state;
}

}  // namespace kvx
