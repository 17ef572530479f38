#pragma once

#include <cstdint>
#include <span>

#include "link/response_receiver.h"

namespace kvx {

// Whether a checked answer is the answer to a request: the same function
// code, or the unit's refusal of it, and the length and echo that function
// gives.
struct AnswerCheck {
  enum class Kind { kAnswer, kRefusal, kMismatch };
  Kind kind;
  uint8_t exception_code = 0;  // for a refusal
  bool operator==(const AnswerCheck&) const = default;
};

AnswerCheck CheckAnswer(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                        const Response& answer);

}  // namespace kvx
