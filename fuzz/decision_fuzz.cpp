// What a checked answer asks the window to apply, and the LEDs, outputs and
// inputs it carries, for any function code, data and latest request.
//
// Input: a flags byte, the function code, the register (2 bytes). With flag
// bit 0 the latest request is built by LatestRequestOf from a function code
// and a payload of up to 7 bytes (a length byte, then the bytes); otherwise
// the read quantity follows (2 bytes). The rest is the answer's data.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "link/function_codes.h"
#include "link/latest_request.h"
#include "registers/register_map.h"
#include "registers/response_decision.h"
#include "registers/state_reading.h"

namespace kvx::fuzz {
namespace {

std::string Printed(const char* format, int a, int b = 0) {
  char text[16];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

LatestRequest LatestFromARequest(FuzzInput& input, uint16_t register_address) {
  const uint8_t function_code = input.Byte();
  const Bytes payload = Exact(input.Take(input.Byte() % 8u));
  const LatestRequest latest = LatestRequestOf(function_code, register_address, payload);
  KVX_FUZZ_CHECK(latest.register_address == register_address);
  // Only a read with its quantity tells how many registers an answer holds.
  if (function_code != kReadHoldingRegisters || payload.size() < 2) {
    KVX_FUZZ_CHECK(latest.read_quantity == 0);
  } else {
    KVX_FUZZ_CHECK(latest.read_quantity == (payload[0] << 8 | payload[1]));
  }
  return latest;
}

// A read answer whose byte count fits the quantity read, by its register.
void CheckReading(const ResponseAction& action, uint16_t register_address, uint8_t high, uint8_t low) {
  switch (register_address) {
    case DisplayRegister: {
      const auto* reading = std::get_if<DisplayReading>(&action);
      KVX_FUZZ_CHECK(reading != nullptr);
      KVX_FUZZ_CHECK(reading->digit_codes[0] == ((high >> 2) & 3));
      KVX_FUZZ_CHECK(reading->digit_codes[1] == ((high >> 4) & 3));
      KVX_FUZZ_CHECK(reading->digit_codes[2] == ((high >> 6) & 3));
      KVX_FUZZ_CHECK(reading->number_text == Printed("%03d", (high & 3) * 256 + low));
      return;
    }
    case InputRegister: {
      const auto* reading = std::get_if<InputReading>(&action);
      KVX_FUZZ_CHECK(reading != nullptr);
      KVX_FUZZ_CHECK(reading->fab_active == (high == 1));
      for (size_t n = 0; n < reading->input_active.size(); ++n) {
        KVX_FUZZ_CHECK(reading->input_active[n] == (((low >> n) & 1) != 0));
      }
      return;
    }
    case DeviceRegister: {
      const auto* reading = std::get_if<DeviceReading>(&action);
      KVX_FUZZ_CHECK(reading != nullptr);
      KVX_FUZZ_CHECK(reading->firmware_version == Printed("%d.%02d", high / 100, high % 100));
      KVX_FUZZ_CHECK(reading->mode_index == low);
      return;
    }
    default:
      KVX_FUZZ_CHECK(std::holds_alternative<NoAction>(action));
      return;
  }
}

// The state registers are taken from where the read put them, and only from
// an answer that holds every byte its fitting count promises.
void CheckState(const StateReading& state, uint8_t function_code, const Bytes& answer, const LatestRequest& latest) {
  const bool whole = function_code == kReadHoldingRegisters && latest.read_quantity != 0 && !answer.empty() &&
                     answer[0] == 2u * latest.read_quantity && answer.size() >= 1 + 2u * latest.read_quantity;
  const auto covered = [&](uint16_t register_address) {
    return whole && register_address >= latest.register_address &&
           register_address - latest.register_address < latest.read_quantity;
  };
  const auto value_of = [&](uint16_t register_address) {
    const size_t at = 1 + 2u * (register_address - latest.register_address);
    return static_cast<uint16_t>(answer.at(at) << 8 | answer.at(at + 1));
  };
  KVX_FUZZ_CHECK(state.leds.has_value() == covered(LedRegister));
  if (state.leds) KVX_FUZZ_CHECK(LedWord(state.leds->led_state) == value_of(LedRegister));
  KVX_FUZZ_CHECK(state.outputs.has_value() == covered(OutputRegister));
  if (state.outputs) {
    KVX_FUZZ_CHECK(OutputWord(state.outputs->pk1, state.outputs->pk2, state.outputs->v12) ==
                   (value_of(OutputRegister) & 7));
  }
  KVX_FUZZ_CHECK(state.inputs.has_value() == (covered(InputRegister) && latest.register_address != InputRegister));
  if (state.inputs) KVX_FUZZ_CHECK(state.inputs->fab_active == (value_of(InputRegister) >> 8 == 1));
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const uint8_t function_code = input.Byte();
  const uint16_t register_address = input.Word();
  const LatestRequest latest = (flags & 1) != 0 ? LatestFromARequest(input, register_address)
                                                : LatestRequest{register_address, input.Word(), std::nullopt};
  const Bytes answer = Exact(input.Rest());

  const ResponseAction action = DecideResponse(function_code, answer, latest);

  if (function_code == kWriteMultipleRegisters) {
    // Only the echo of a change-address command moves the unit.
    const bool address_echo = latest.register_address == DeviceRegister && latest.written_value &&
                              (*latest.written_value & 0xFF) == kChangeAddressCommand && answer.size() >= 2 &&
                              (answer[0] << 8 | answer[1]) == DeviceRegister;
    // Never to 0, the broadcast address.
    if (address_echo && (*latest.written_value >> 8) != 0) {
      KVX_FUZZ_CHECK(std::get<AddressChanged>(action).new_address == *latest.written_value >> 8);
    } else {
      KVX_FUZZ_CHECK(std::holds_alternative<DigitsDone>(action));
    }
  } else if (function_code != kReadHoldingRegisters) {
    KVX_FUZZ_CHECK(std::holds_alternative<NoAction>(action));
  } else if (answer.size() < 3 || answer[0] != 2u * latest.read_quantity || latest.read_quantity == 0) {
    // Too short for one register, a late answer to another read, or an
    // answer after a write.
    KVX_FUZZ_CHECK(std::holds_alternative<NoAction>(action));
  } else {
    CheckReading(action, latest.register_address, answer[1], answer[2]);
  }
  CheckState(ReadState(function_code, answer, latest), function_code, answer, latest);
  return 0;
}
