/*
 * Answers one Modbus request against the unit's state. ServeRequest picks Read or Write by the
 * function code; both check the form of the request first and its registers next, and a refusal
 * leaves the state as it was. The value written to register 100 is not stored but travels back to
 * the caller in the outcome.
 */
#include "sim/unit_registers.h"

#include "link/function_codes.h"
#include "registers/register_map.h"

namespace kvx::sim {
namespace {

constexpr uint8_t kIllegalFunction = 0x01;
constexpr uint8_t kIllegalAddress = 0x02;
constexpr uint8_t kIllegalValue = 0x03;
// The largest quantities that fit a 256-byte frame.
constexpr uint16_t kMaxReadQuantity = 125;
// Writing 123 registers takes an address, 6 bytes of header, 246 of data and 2 of CRC, 255 in all.
// A 124th would make it 257.
constexpr uint16_t kMaxWriteQuantity = 123;

// High byte first, as Modbus sends it: 01 81 gives 0x0181. The caller must have checked that at +
// 1 lies inside bytes.
uint16_t Word(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void PushWord(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

RequestOutcome Exception(uint8_t function, uint8_t code) {
  return {Bytes{static_cast<uint8_t>(function | kExceptionBit), code}, std::nullopt};
}

std::optional<uint16_t> ReadRegister(const UnitState& state, uint16_t reg) {
  switch (reg) {
    case kDisplayRegister:
      return state.display;
    case kLedRegister:
      return state.leds;
    case kOutputRegister:
      return state.outputs;
    case kInputRegister:
      return state.inputs;
    case 5:
    case 6:
    case 7:
      return state.registers_5_to_7[reg - 5];
    case kDeviceRegister:
      // Firmware version 12 in mode 1 reads as 0x0C01.
      return static_cast<uint16_t>(state.firmware_version << 8 | state.mode);
    default:
      return std::nullopt;
  }
}

// Register 100 is written through its command, not stored.
uint16_t* WritableRegister(UnitState& state, uint16_t reg) {
  switch (reg) {
    case kDisplayRegister:
      return &state.display;
    case kLedRegister:
      return &state.leds;
    case kOutputRegister:
      return &state.outputs;
    default:
      return nullptr;
  }
}

RequestOutcome Read(const UnitState& state, std::span<const uint8_t> pdu) {
  if (pdu.size() != 5) return Exception(kReadHoldingRegisters, kIllegalValue);
  const uint16_t start = Word(pdu, 1);
  const uint16_t quantity = Word(pdu, 3);
  if (quantity == 0 || quantity > kMaxReadQuantity) {
    return Exception(kReadHoldingRegisters, kIllegalValue);
  }
  Bytes answer{kReadHoldingRegisters, static_cast<uint8_t>(quantity * 2)};
  // Counted in 32 bits: a range that includes register 65535 ends at 65536 or beyond, which 16
  // bits would wrap round to a small number.
  for (uint32_t reg = start; reg < uint32_t{start} + quantity; ++reg) {
    const auto value = ReadRegister(state, static_cast<uint16_t>(reg));
    // One absent register refuses the whole request, and the words gathered so far are dropped.
    if (!value) return Exception(kReadHoldingRegisters, kIllegalAddress);
    PushWord(answer, *value);
  }
  return {answer, std::nullopt};
}

RequestOutcome Write(UnitState& state, std::span<const uint8_t> pdu) {
  if (pdu.size() < 6) return Exception(kWriteMultipleRegisters, kIllegalValue);
  const uint16_t start = Word(pdu, 1);
  const uint16_t quantity = Word(pdu, 3);
  const size_t byte_count = pdu[5];
  // Quantity, byte count and real length must agree: two registers need a byte count of 4 and 10
  // bytes in all.
  if (quantity == 0 || quantity > kMaxWriteQuantity || byte_count != size_t{quantity} * 2 ||
      pdu.size() != 6 + byte_count) {
    return Exception(kWriteMultipleRegisters, kIllegalValue);
  }
  // All registers are checked before any is changed.
  for (uint32_t reg = start; reg < uint32_t{start} + quantity; ++reg) {
    // The loop below dereferences WritableRegister without a test and relies on this check.
    // Registers that can only be read, such as the inputs, are refused here too.
    if (reg != kDeviceRegister && !WritableRegister(state, static_cast<uint16_t>(reg))) {
      return Exception(kWriteMultipleRegisters, kIllegalAddress);
    }
  }
  RequestOutcome outcome;
  for (uint16_t i = 0; i < quantity; ++i) {
    const uint16_t reg = static_cast<uint16_t>(start + i);
    const uint16_t value = Word(pdu, 6 + 2 * size_t{i});
    if (reg == kDeviceRegister) {
      outcome.device_command = value;
    } else {
      *WritableRegister(state, reg) = value;
    }
  }
  // The answer repeats the function code, start and quantity of the request.
  outcome.answer = Bytes(pdu.begin(), pdu.begin() + 5);
  return outcome;
}

}  // namespace

RequestOutcome ServeRequest(UnitState& state, std::span<const uint8_t> pdu) {
  // There is no function code to send back, so 0 takes its place.
  if (pdu.empty()) return Exception(0, kIllegalFunction);
  switch (pdu[0]) {
    case kReadHoldingRegisters:
      return Read(state, pdu);
    case kWriteMultipleRegisters:
      return Write(state, pdu);
    default:
      return Exception(pdu[0], kIllegalFunction);
  }
}

}  // namespace kvx::sim
