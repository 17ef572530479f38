#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/line_time.h"

namespace kvx::sim {

// Inputs that change by themselves while the unit runs, a step every period
// from the time it began, as register 4 holds them (FAB 0x0100, IN1 to IN8
// the low byte):
// - walk: one input active at a time, IN1 to IN8, then FAB, then again;
// - count: IN1 to IN8 and FAB as the bits of a number counting up from 0, so
//   that IN1 changes every step, IN2 every second one, FAB every 256th.
class InputsPattern {
 public:
  enum class Kind { kWalk, kCount };
  static constexpr std::chrono::milliseconds kDefaultPeriod{1000};

  InputsPattern(Kind kind, std::chrono::milliseconds period, Clock::time_point began)
      : kind_(kind), period_(period), began_(began) {}

  // "walk" or "count"; none for any other name.
  static std::optional<Kind> KindNamed(std::string_view name);
  static std::string_view NameOf(Kind kind);

  // Register 4 at the time given; before the beginning, the first step's.
  uint16_t InputsAt(Clock::time_point now) const;

  Kind kind() const { return kind_; }
  std::chrono::milliseconds period() const { return period_; }

 private:
  Kind kind_;
  std::chrono::milliseconds period_;
  Clock::time_point began_;
};

}  // namespace kvx::sim
