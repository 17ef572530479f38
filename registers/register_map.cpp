/*
 * Packs values into the 16-bit words and payload bytes sent to the unit, high byte first. Word
 * cuts each half to eight bits, so excess bits never reach the other half.
 */
#include "registers/register_map.h"

namespace kvx {
namespace {

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

uint16_t Word(unsigned high, unsigned low) { return static_cast<uint16_t>((high & 0xFF) << 8 | (low & 0xFF)); }

// Unsigned, so that a negative number shifts as all ones, without overflow.
unsigned Bits(int value) { return static_cast<unsigned>(value); }

// A code not chosen is all ones.
template <typename Code>
unsigned Bits(std::optional<Code> code) {
  return code ? static_cast<unsigned>(*code) : ~0u;
}

}  // namespace

Bytes ReadPayload(uint16_t quantity) { return {High(quantity), Low(quantity)}; }

Bytes WritePayload(uint16_t value) {
  constexpr uint8_t kByteCount = 2;
  return {High(kOneRegister), Low(kOneRegister), kByteCount, High(value), Low(value)};
}

// The codes share the high byte with the number's upper bits: 300 (0x012C) with codes 1, 0, 2
// gives 0x01 | 0x04 | 0x80 = 0x85, so 0x852C. A code not chosen sets every bit from its place up.
uint16_t DisplayWord(int number, const DigitCodes& codes) {
  const unsigned high = (Bits(number) & 0xFF00) >> 8 | Bits(codes[0]) << 2 | Bits(codes[1]) << 4 | Bits(codes[2]) << 6;
  return Word(high, Bits(number));
}

// Two bits per LED, the first lowest: states 1 and 2 with the rest 0 give 0x0009. A state above 3
// would spill into its neighbour.
uint16_t LedWord(std::span<const uint8_t, 8> led_state) {
  const unsigned low = led_state[3] << 6 | led_state[2] << 4 | led_state[1] << 2 | led_state[0];
  const unsigned high = led_state[7] << 6 | led_state[6] << 4 | led_state[5] << 2 | led_state[4];
  return Word(high, low);
}

uint16_t OutputWord(bool pk1, bool pk2, bool v12) {
  return Word(0, (pk1 ? 1u : 0u) | (pk2 ? 2u : 0u) | (v12 ? 4u : 0u));
}

// Mode 1 gives 0x0004; no mode gives 0x00FC.
uint16_t ModeCommand(std::optional<UnitMode> mode) { return Word(0, Bits(mode) << 2); }

uint16_t AddressChangeCommand(int new_address) { return Word(Bits(new_address), kChangeAddressCommand); }

uint16_t ResetCommand() { return Word(0, 0x01); }

}  // namespace kvx
