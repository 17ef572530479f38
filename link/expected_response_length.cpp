#include "link/expected_response_length.h"

#include "link/function_codes.h"

namespace kvx {
namespace {

// Address, function code, at least one data byte and the two CRC bytes.
constexpr size_t kShortestResponse = 5;
constexpr size_t kWriteMultipleAnswer = 8;  // echoed register and quantity

}  // namespace

std::optional<size_t> ExpectedResponseLength(std::span<const uint8_t> from_address_byte) {
  if (from_address_byte.size() < 2) return std::nullopt;
  const uint8_t function_code = from_address_byte[1];
  if (function_code & kExceptionBit) return kShortestResponse;
  if (function_code == kWriteMultipleRegisters) return kWriteMultipleAnswer;
  if (function_code == kReadHoldingRegisters) {
    if (from_address_byte.size() < 3) return std::nullopt;
    return kShortestResponse + from_address_byte[2];  // the byte count
  }
  return kShortestResponse;
}

}  // namespace kvx
