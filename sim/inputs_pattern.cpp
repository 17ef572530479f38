/*
 * Turns the time since the pattern began into a step number, and that number into a register word,
 * with nothing stored between calls.
 */
#include "sim/inputs_pattern.h"

namespace kvx::sim {
namespace {

constexpr uint64_t kLanes = 9;  // IN1 to IN8, then FAB
constexpr uint16_t kFab = 0x0100;

// Lane 0 is IN1, lane 8 FAB.
uint16_t WordOfLanes(uint64_t lanes) { return static_cast<uint16_t>((lanes & 0xFF) | ((lanes >> 8) & 1 ? kFab : 0)); }

}  // namespace

std::optional<InputsPattern::Kind> InputsPattern::KindNamed(std::string_view name) {
  if (name == "walk") return Kind::kWalk;
  if (name == "count") return Kind::kCount;
  return std::nullopt;
}

std::string_view InputsPattern::NameOf(Kind kind) { return kind == Kind::kWalk ? "walk" : "count"; }

uint16_t InputsPattern::InputsAt(Clock::time_point now) const {
  // A negative time would become a huge step in the unsigned cast.
  const auto since = now > began_ ? now - began_ : Clock::duration::zero();
  // With a period of 1 s, 9.5 s in is step 9: walk is back at IN1 (9 % 9 = 0), count shows 9, so
  // IN1 and IN4.
  const auto step = static_cast<uint64_t>(since / period_);
  switch (kind_) {
    case Kind::kWalk:
      return WordOfLanes(uint64_t{1} << (step % kLanes));
    case Kind::kCount:
      return WordOfLanes(step % (uint64_t{1} << kLanes));
  }
  return 0;
}

}  // namespace kvx::sim
