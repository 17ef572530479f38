/*
 * Judges a response against the request that asked for it and turns it into a typed answer. Decode
 * picks the path by function code: a refusal, a read whose registers are split up by group, or the
 * echo of a write; a frame that does not fit becomes NotAnAnswer. The functions below Decode
 * convert single register words to states, and the WordOf overloads convert LED, output and input
 * states back.
 */
#include "registers/unit_answer.h"

#include <algorithm>
#include <array>

#include "link/function_codes.h"
#include "registers/register_map.h"
#include "registers/unit_group.h"

namespace kvx {
namespace {

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word & 0xFF); }

UnitAnswer DecodeRefusal(std::span<const uint8_t> data) {
  // A refusal carries its exception code and nothing else.
  if (data.size() != 1) return NotAnAnswer{};
  return Refused{data[0]};
}

UnitAnswer DecodeRead(const RegisterRead& read, std::span<const uint8_t> data) {
  // The byte count, then two bytes for each register read.
  const size_t byte_count = 2 * static_cast<size_t>(read.quantity);
  // The size must match exactly, so surplus bytes reject the frame too: a read of 3 registers
  // needs a byte count of 6 and 7 bytes in all. The indexing in value_of relies on this check.
  if (data.empty() || data[0] != byte_count || data.size() != 1 + byte_count) return NotAnAnswer{};
  // Only for a register the read covers.
  const auto value_of = [&](uint16_t register_address) {
    // Register 4 in a read from register 2 starts at 1 + 2 * 2 = 5, high byte first. There is no
    // range check here, because GroupsOf names only registers that the read covers.
    const size_t at = 1 + 2u * (register_address - read.first);
    return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
  };
  ReadAnswer answer;
  for (UnitGroup group : GroupsOf(read)) {
    const uint16_t value = value_of(RegisterOf(group));
    switch (group) {
      case UnitGroup::kDisplay:
        answer.display = DisplayValueOf(value);
        break;
      case UnitGroup::kLeds:
        answer.leds = LedStatesOf(value);
        break;
      case UnitGroup::kOutputs:
        answer.outputs = OutputStatesOf(value);
        break;
      case UnitGroup::kInputs:
        answer.inputs = InputStatesOf(value);
        break;
      case UnitGroup::kDevice:
        answer.device = DeviceInfoOf(value);
        break;
    }
  }
  return answer;
}

UnitAnswer DecodeWriteEcho(const RegisterWrite& write, std::span<const uint8_t> data) {
  // The register and the quantity written, echoed.
  const std::array<uint8_t, 4> echo = {High(write.register_address), Low(write.register_address), 0, kOneRegister};
  // With both end iterators given, std::equal also compares the lengths, so a short or long echo
  // fails as well.
  if (!std::equal(data.begin(), data.end(), echo.begin(), echo.end())) return NotAnAnswer{};
  // The change-address command carries the new address in its high byte.
  if (write.register_address == kDeviceRegister && Low(write.value) == kChangeAddressCommand &&
      High(write.value) != BusAddress::kBroadcast) {
    return AddressMoved{BusAddress(High(write.value))};
  }
  return WriteAcknowledged{write.register_address, write.value};
}

}  // namespace

UnitAnswer Decode(const UnitRequest& request, const Response& response) {
  const uint8_t function_code = request.FunctionCode();
  // The exception bit is combined with this request's own function code, so a refusal of another
  // function fails both this test and the next.
  if (response.function_code == (function_code | kExceptionBit)) return DecodeRefusal(response.data);
  if (response.function_code != function_code) return NotAnAnswer{};
  if (const RegisterRead* read = request.read()) return DecodeRead(*read, response.data);
  // Asked has just two alternatives, so write() is not null once read() was.
  return DecodeWriteEcho(*request.write(), response.data);
}

LedStates LedStatesOf(uint16_t value) {
  LedStates reading{};
  for (size_t n = 0; n < reading.led_state.size(); ++n) {
    reading.led_state[n] = static_cast<uint8_t>((value >> (2 * n)) & 3);
  }
  return reading;
}

OutputStates OutputStatesOf(uint16_t value) { return {(value & 1) != 0, (value & 2) != 0, (value & 4) != 0}; }

InputStates InputStatesOf(uint16_t value) {
  InputStates reading{High(value) == 1, {}};
  for (size_t n = 0; n < reading.input_active.size(); ++n) reading.input_active[n] = (Low(value) >> n) & 1;
  return reading;
}

// The low two bits of the high byte extend the number, and the digit codes follow above them.
// 0x13E7 gives 3 * 256 + 231 = 999, with dashes for digit 2 and code 0 for digits 1 and 3.
DisplayValue DisplayValueOf(uint16_t value) {
  const uint8_t high = High(value);
  const auto code = [](unsigned bits) { return static_cast<DigitCode>(bits & 3); };
  return {(high & 3) * 256 + Low(value), {code(high >> 2), code(high >> 4), code(high >> 6)}};
}

DeviceInfo DeviceInfoOf(uint16_t value) {
  const uint8_t mode = Low(value);
  constexpr uint8_t kModes = 3;
  // The cast is made only for 0 to 2, the values UnitMode names; a 7 stays readable in
  // mode_number, with no mode.
  return {High(value), mode, mode < kModes ? std::optional(static_cast<UnitMode>(mode)) : std::nullopt};
}

uint16_t WordOf(const LedStates& leds) { return LedWord(leds.led_state); }

uint16_t WordOf(const OutputStates& outputs) { return OutputWord(outputs.pk1, outputs.pk2, outputs.v12); }

// Reverses InputStatesOf: FAB with inputs 1 and 3 gives 0x0105. A high byte above 1 was decoded as
// FAB inactive, so it comes back as 0.
uint16_t WordOf(const InputStates& inputs) {
  uint16_t word = inputs.fab_active ? 0x0100 : 0;
  for (size_t n = 0; n < inputs.input_active.size(); ++n) {
    if (inputs.input_active[n]) word |= static_cast<uint16_t>(1U << n);
  }
  return word;
}

}  // namespace kvx
