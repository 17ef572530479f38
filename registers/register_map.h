#pragma once

#include <cstdint>
#include <span>

#include "link/bytes.h"
#include "link/function_codes.h"

namespace kvx {

// The unit's holding registers.
inline constexpr uint16_t DisplayRegister = 1;
inline constexpr uint16_t LedRegister = 2;
inline constexpr uint16_t OutputRegister = 3;
inline constexpr uint16_t InputRegister = 4;
inline constexpr uint16_t DeviceRegister = 100;

// Read quantities: one register, and the longer reads from register 1 on.
inline constexpr uint16_t kOneRegister = 1;
inline constexpr uint16_t kVacuumReadQuantity = 5;
inline constexpr uint16_t kAutoReadQuantity = 7;
// The LEDs, the outputs and the inputs, from LedRegister on.
inline constexpr uint16_t kStateReadQuantity = 3;

// Everything between the register number and the CRC of a request.
Bytes ReadPayload(uint16_t quantity);  // quantity, high byte first
Bytes WritePayload(uint16_t value);    // one register: 00 01, byte count 02, value

// Register values. The bytes are computed in 8 bits, as the unit expects.
// Digit codes are the combo item indexes; -1 (no item chosen) sets every bit
// from its own field upwards.
uint16_t DisplayWord(int number, int code1, int code2, int code3);
uint16_t LedWord(std::span<const uint8_t, 8> led_state);  // LED 1 in bits 0-1
uint16_t OutputWord(bool pk1, bool pk2, bool v12);

// DeviceRegister commands: the command in the low byte, its argument in the
// high byte.
inline constexpr uint8_t kChangeAddressCommand = 0x02;
uint16_t ModeCommand(int mode_index);  // written as index x 4; -1 gives 0x00FC
uint16_t AddressChangeCommand(int new_address);
uint16_t ResetCommand();

}  // namespace kvx
