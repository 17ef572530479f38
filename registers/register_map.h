#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/bytes.h"
#include "link/function_codes.h"
#include "registers/unit_codes.h"

namespace kvx {

// The unit's holding registers.
inline constexpr uint16_t kDisplayRegister = 1;
inline constexpr uint16_t kLedRegister = 2;
inline constexpr uint16_t kOutputRegister = 3;
inline constexpr uint16_t kInputRegister = 4;
inline constexpr uint16_t kDeviceRegister = 100;

// Read quantities: one register, and the longer reads from register 1 on.
inline constexpr uint16_t kOneRegister = 1;
inline constexpr uint16_t kVacuumReadQuantity = 5;
inline constexpr uint16_t kAutoReadQuantity = 7;
// START's read: the display as well, from kDisplayRegister on.
inline constexpr uint16_t kStartReadQuantity = 4;

// Everything between the register number and the CRC of a request.
Bytes ReadPayload(uint16_t quantity);  // quantity, high byte first
Bytes WritePayload(uint16_t value);    // one register: 00 01, byte count 02, value

// Register values. The bytes are computed in 8 bits, as the unit expects.
// A digit code or a mode that was not chosen is sent as all ones from its own
// field upwards, as the unit has always been sent it.
using DigitCodes = std::array<std::optional<DigitCode>, 3>;  // digit 1 first
uint16_t DisplayWord(int number, const DigitCodes& codes);
uint16_t LedWord(std::span<const uint8_t, 8> led_state);  // LED 1 in bits 0-1
uint16_t OutputWord(bool pk1, bool pk2, bool v12);

// kDeviceRegister commands: the command in the low byte, its argument in the
// high byte.
inline constexpr uint8_t kChangeAddressCommand = 0x02;
uint16_t ModeCommand(std::optional<UnitMode> mode);  // the mode x 4; none gives 0x00FC
uint16_t AddressChangeCommand(int new_address);
uint16_t ResetCommand();

}  // namespace kvx
