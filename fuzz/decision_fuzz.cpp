// What the one decoder reads from any answer to any request.
//
// Input: a flags byte (bit 0: a write, else a read), the unit address, the
// register (2 bytes), then a read's quantity or a write's value (2 bytes),
// the answer's function code, and the rest is the answer's data.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

#include "fuzz/fuzz_input.h"
#include "link/crc16.h"
#include "link/function_codes.h"
#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "registers/unit_request.h"

namespace kvx::fuzz {
namespace {

uint16_t WordAt(const Bytes& bytes, size_t at) { return static_cast<uint16_t>(bytes.at(at) << 8 | bytes.at(at + 1)); }

// The request's frame: its address, function and register in front, a CRC
// that checks at the end.
void CheckFrame(const UnitRequest& request) {
  const Bytes frame = request.Frame();
  KVX_FUZZ_CHECK(frame.size() == (request.read() ? 8u : 11u));
  KVX_FUZZ_CHECK(frame[0] == request.address().value());
  KVX_FUZZ_CHECK(frame[1] == request.FunctionCode());
  KVX_FUZZ_CHECK(WordAt(frame, 2) == request.RegisterAddress());
  KVX_FUZZ_CHECK(Crc16(std::span(frame).first(frame.size() - 2)) ==
                 (frame[frame.size() - 1] << 8 | frame[frame.size() - 2]));
}

// A read answer says what the registers read hold, and only those.
void CheckRead(const RegisterRead& read, const Bytes& data, const UnitAnswer& answer) {
  const bool fits = !data.empty() && data[0] == 2u * read.quantity && data.size() == 1 + 2u * read.quantity;
  if (!fits) {
    KVX_FUZZ_CHECK(std::holds_alternative<NotAnAnswer>(answer));
    return;
  }
  const ReadAnswer& said = std::get<ReadAnswer>(answer);
  const auto covered = [&](uint16_t register_address) {
    return register_address >= read.first && register_address - read.first < read.quantity;
  };
  const auto value_of = [&](uint16_t register_address) {
    return WordAt(data, 1 + 2u * (register_address - read.first));
  };
  const bool display = read.first == kDisplayRegister && read.quantity > 0;
  KVX_FUZZ_CHECK(said.display.has_value() == display);
  if (said.display) {
    const uint16_t word = value_of(kDisplayRegister);
    KVX_FUZZ_CHECK(said.display->number == (word >> 8 & 3) * 256 + (word & 0xFF));
    KVX_FUZZ_CHECK(said.display->number <= 1023);
    for (size_t n = 0; n < 3; ++n) {
      KVX_FUZZ_CHECK(static_cast<int>(said.display->digit_codes[n]) == (word >> (10 + 2 * n) & 3));
    }
  }
  const bool device = read.first == kDeviceRegister && read.quantity > 0;
  KVX_FUZZ_CHECK(said.device.has_value() == device);
  if (said.device) {
    const uint16_t word = value_of(kDeviceRegister);
    KVX_FUZZ_CHECK(said.device->firmware_version == word >> 8);
    KVX_FUZZ_CHECK(said.device->mode_number == (word & 0xFF));
    KVX_FUZZ_CHECK(said.device->mode.has_value() == ((word & 0xFF) < 3));
  }
  KVX_FUZZ_CHECK(said.leds.has_value() == covered(kLedRegister));
  if (said.leds) KVX_FUZZ_CHECK(LedWord(said.leds->led_state) == value_of(kLedRegister));
  KVX_FUZZ_CHECK(said.outputs.has_value() == covered(kOutputRegister));
  if (said.outputs) {
    KVX_FUZZ_CHECK(OutputWord(said.outputs->pk1, said.outputs->pk2, said.outputs->v12) ==
                   (value_of(kOutputRegister) & 7));
  }
  KVX_FUZZ_CHECK(said.inputs.has_value() == covered(kInputRegister));
  if (said.inputs) {
    const uint16_t word = value_of(kInputRegister);
    KVX_FUZZ_CHECK(said.inputs->fab_active == (word >> 8 == 1));
    for (size_t n = 0; n < 8; ++n) KVX_FUZZ_CHECK(said.inputs->input_active[n] == ((word >> n & 1) != 0));
  }
}

// Only the echo of the register and a quantity of 1 answers a write; only
// the echo of a change-address command to a unit address moves the unit.
void CheckWrite(const RegisterWrite& write, const Bytes& data, const UnitAnswer& answer) {
  const bool echo = data.size() == 4 && WordAt(data, 0) == write.register_address && WordAt(data, 2) == 1;
  if (!echo) {
    KVX_FUZZ_CHECK(std::holds_alternative<NotAnAnswer>(answer));
    return;
  }
  const bool moves = write.register_address == kDeviceRegister && (write.value & 0xFF) == kChangeAddressCommand &&
                     (write.value >> 8) != BusAddress::kBroadcast;
  if (moves) {
    KVX_FUZZ_CHECK(std::get<AddressMoved>(answer).new_address.value() == write.value >> 8);
  } else {
    KVX_FUZZ_CHECK((std::get<WriteAcknowledged>(answer) == WriteAcknowledged{write.register_address, write.value}));
  }
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const bool write = (input.Byte() & 1) != 0;
  const BusAddress address(input.Byte());
  const uint16_t register_address = input.Word();
  const uint16_t quantity_or_value = input.Word();
  const UnitRequest request = write ? UnitRequest::Write(address, register_address, quantity_or_value)
                                    : UnitRequest::Read(address, register_address, quantity_or_value);
  const uint8_t function_code = input.Byte();
  const Bytes answer_data = Exact(input.Rest());

  CheckFrame(request);
  const UnitAnswer answer = Decode(request, Response{function_code, answer_data});
  if (function_code == (request.FunctionCode() | kExceptionBit)) {
    // A refusal holds its exception code alone.
    if (answer_data.size() == 1) {
      KVX_FUZZ_CHECK(std::get<Refused>(answer).exception_code == answer_data[0]);
    } else {
      KVX_FUZZ_CHECK(std::holds_alternative<NotAnAnswer>(answer));
    }
  } else if (function_code != request.FunctionCode()) {
    KVX_FUZZ_CHECK(std::holds_alternative<NotAnAnswer>(answer));
  } else if (const RegisterRead* read = request.read()) {
    CheckRead(*read, answer_data, answer);
  } else {
    CheckWrite(*request.write(), answer_data, answer);
  }
  return 0;
}
