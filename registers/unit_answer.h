#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "link/response_receiver.h"
#include "registers/bus_address.h"
#include "registers/unit_codes.h"
#include "registers/unit_request.h"

namespace kvx {

struct DisplayValue {
  int number;                            // 0 to 1023
  std::array<DigitCode, 3> digit_codes;  // digit 1 first
  bool operator==(const DisplayValue&) const = default;
};
struct LedStates {
  std::array<uint8_t, 8> led_state;  // LED 1 first; 0 off, 1 green, 2 red, 3 as the unit holds it
  bool operator==(const LedStates&) const = default;
};
struct OutputStates {
  bool pk1;
  bool pk2;
  bool v12;
  bool operator==(const OutputStates&) const = default;
};
struct InputStates {
  bool fab_active;
  std::array<bool, 8> input_active;  // input 1 first
  bool operator==(const InputStates&) const = default;
};
struct DeviceInfo {
  uint8_t firmware_version;      // 12 stands for 0.12
  uint8_t mode_number;           // as the unit holds it
  std::optional<UnitMode> mode;  // none for a number that names no mode
  bool operator==(const DeviceInfo&) const = default;
};

// A read's answer: what the registers read say. A field is empty for a
// register the read did not cover.
struct ReadAnswer {
  std::optional<DisplayValue> display;
  std::optional<LedStates> leds;
  std::optional<OutputStates> outputs;
  std::optional<InputStates> inputs;
  std::optional<DeviceInfo> device;
  bool operator==(const ReadAnswer&) const = default;
};
// The unit echoed a write: it took this value into this register.
struct WriteAcknowledged {
  uint16_t register_address;
  uint16_t value;
  bool operator==(const WriteAcknowledged&) const = default;
};
// The unit echoed the change-address command: it answers from its old
// address, then listens at the new one.
struct AddressMoved {
  BusAddress new_address;
  bool operator==(const AddressMoved&) const = default;
};
// The unit refused the request (the function code with its top bit set).
struct Refused {
  uint8_t exception_code;
  bool operator==(const Refused&) const = default;
};
// The frame cannot answer this request: another function, a byte count that
// does not fit the read, an echo of another write, a refusal of another
// function. The request still waits for its own answer.
struct NotAnAnswer {
  bool operator==(const NotAnAnswer&) const = default;
};

using UnitAnswer = std::variant<NotAnAnswer, Refused, ReadAnswer, WriteAcknowledged, AddressMoved>;

// The one place where an answer is read. A read answer holds two bytes for
// each register read after the byte count, and nothing more; it brings the
// groups that GroupsOf (registers/unit_group.h) names for the read, and only
// those. A write is answered by the echo of its register and quantity. The
// echo of a change of address to 0, the broadcast address, is only an
// acknowledgement: no unit can be followed there.
UnitAnswer Decode(const UnitRequest& request, const Response& response);

// The register values, as the unit writes them.
LedStates LedStatesOf(uint16_t value);
OutputStates OutputStatesOf(uint16_t value);
InputStates InputStatesOf(uint16_t value);
DisplayValue DisplayValueOf(uint16_t value);
DeviceInfo DeviceInfoOf(uint16_t value);
// And back: the value that writes these states.
uint16_t WordOf(const LedStates& leds);
uint16_t WordOf(const OutputStates& outputs);
// The inputs as register 4 gives them: FAB as 1 in the high byte.
uint16_t WordOf(const InputStates& inputs);

}  // namespace kvx
