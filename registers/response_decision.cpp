#include "registers/response_decision.h"

#include "registers/register_map.h"
#include "registers/state_reading.h"

namespace kvx {
namespace {

// Data of a read answer: byte count, then the first register high, low.
constexpr size_t kFirstRegisterEnd = 3;

// The tens and the units digit, the zero kept: 7 -> "07", 1023 -> "23".
std::string TensAndUnits(int value) {
  return {static_cast<char>('0' + value % 100 / 10), static_cast<char>('0' + value % 10)};
}

DisplayReading ReadDisplay(uint8_t high, uint8_t low) {
  const int number = (high & 3) * 256 + low;
  // 1000 to 1023 show four characters.
  return {{(high >> 2) & 3, (high >> 4) & 3, (high >> 6) & 3},
          std::to_string(number / 100) + TensAndUnits(number)};
}

DeviceReading ReadDevice(uint8_t high, uint8_t low) {
  return {std::to_string(high / 100) + "." + TensAndUnits(high), low};
}

ResponseAction ReadAnswer(std::span<const uint8_t> data, const LatestRequest& latest) {
  if (data.size() < kFirstRegisterEnd) return NoAction{};
  const unsigned byte_count = data[0];
  if (latest.read_quantity == 0 || byte_count != 2u * latest.read_quantity) return NoAction{};
  const uint8_t high = data[1];
  const uint8_t low = data[2];
  switch (latest.register_address) {
    case DisplayRegister: return ReadDisplay(high, low);
    case InputRegister: return InputsOf(static_cast<uint16_t>(high << 8 | low));
    case DeviceRegister: return ReadDevice(high, low);
    default: return NoAction{};
  }
}

// The echo names the register written; the change-address command carries
// the new address in its high byte.
ResponseAction WriteEcho(std::span<const uint8_t> data, const LatestRequest& latest) {
  const bool echoes_device_register =
      data.size() >= 2 && (data[0] << 8 | data[1]) == DeviceRegister && latest.register_address == DeviceRegister;
  if (echoes_device_register && latest.written_value &&
      (*latest.written_value & 0xFF) == kChangeAddressCommand) {
    const auto new_address = static_cast<uint8_t>(*latest.written_value >> 8);
    // Address 0 is the broadcast address: no unit can be followed there.
    if (new_address != 0) return AddressChanged{new_address};
  }
  return DigitsDone{};
}

}  // namespace

ResponseAction DecideResponse(uint8_t function_code, std::span<const uint8_t> data,
                              const LatestRequest& latest) {
  switch (function_code) {
    case kReadHoldingRegisters: return ReadAnswer(data, latest);
    case kWriteMultipleRegisters: return WriteEcho(data, latest);
    default: return NoAction{};
  }
}

}  // namespace kvx
