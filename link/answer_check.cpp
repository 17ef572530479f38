/*
 * Judges a response against the request it should answer: first as a refusal, then by function
 * code, then by the length and content that function's answer must have.
 */
#include "link/answer_check.h"

#include <algorithm>
#include <array>

#include "link/function_codes.h"

namespace kvx {

AnswerCheck CheckAnswer(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                        const Response& answer) {
  const std::span<const uint8_t> data(answer.data);
  if (answer.function_code == (function_code | kExceptionBit)) {
    if (data.size() != 1) return {AnswerCheck::Kind::kMismatch};
    return {AnswerCheck::Kind::kRefusal, data[0]};
  }
  // A refusal was settled above without the payload; from here its first two bytes are needed.
  if (answer.function_code != function_code || payload.size() < 2) return {AnswerCheck::Kind::kMismatch};
  const unsigned quantity = static_cast<unsigned>(payload[0] << 8 | payload[1]);
  switch (function_code) {
    // Two registers need byte count 4 and five data bytes in all; 128 or more never fit, as the
    // count byte ends at 255.
    case kReadHoldingRegisters: {
      // The byte count, then two bytes for each register read.
      const bool fits = !data.empty() && data[0] == 2 * quantity && data.size() == 1u + data[0];
      return {fits ? AnswerCheck::Kind::kAnswer : AnswerCheck::Kind::kMismatch};
    }
    case kWriteMultipleRegisters: {
      // The register and the quantity, echoed.
      const std::array<uint8_t, 4> echo = {static_cast<uint8_t>(register_address >> 8),
                                           static_cast<uint8_t>(register_address & 0xFF), payload[0], payload[1]};
      // Both ends are given, so any length other than four is a mismatch too.
      const bool fits = std::equal(data.begin(), data.end(), echo.begin(), echo.end());
      return {fits ? AnswerCheck::Kind::kAnswer : AnswerCheck::Kind::kMismatch};
    }
    default:
      return {AnswerCheck::Kind::kMismatch};
  }
}

}  // namespace kvx
