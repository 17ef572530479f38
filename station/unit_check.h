#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <vector>

#include "session/timings.h"

namespace kvx {

class UnitModel;
class UnitReply;

// One step of an end-of-line check, as it is shown and reported.
struct CheckStep {
  enum class Kind { kDisplay, kLed, kOutputs, kOff, kInputs };
  Kind kind;
  int index = 0;      // the LED (1 to 8) or the output (1 PK1, 2 PK2, 3 12V)
  uint8_t state = 0;  // the LED's: 1 green, 2 red
  bool operator==(const CheckStep&) const = default;
};

// How an end-of-line check ended.
struct CheckEnd {
  enum class Result { kPassed, kUnanswered, kRefused, kLineLost, kWrongInputs };
  Result result;
  // The step it failed at.
  std::optional<CheckStep> step = std::nullopt;
  std::optional<uint8_t> exception_code = std::nullopt;  // of a refusal
  std::optional<uint16_t> inputs = std::nullopt;         // as read, FAB as 1 in the high byte
  bool passed() const { return result == Result::kPassed; }
};

// The end-of-line check of a unit that runs its new firmware: it shows "888"
// on the display, steps every LED through green and red, switches each
// output on and then off, and reads the inputs, which must be as expected
// when an expectation is given. Each change is written and acknowledged
// before the next; each is shown for check_step. Its last change switches
// the LEDs and the outputs off; a check that fails stops where it failed.
// The unit is reached through the model's verbs only.
class UnitCheck : public QObject {
  Q_OBJECT

 public:
  UnitCheck(UnitModel& model, const Timings& timings, std::optional<uint16_t> expected_inputs);

  void Start();
  // Nothing more is sent, and nothing is told.
  void Stop();
  // The steps the check goes through, in order.
  static std::vector<CheckStep> Steps();

 signals:
  void Stepped(const kvx::CheckStep& step);
  void Finished(const kvx::CheckEnd& end);

 private:
  void Next();
  void Run(const CheckStep& step);
  UnitReply* Send(const CheckStep& step);
  void Ended(UnitReply* reply, const CheckStep& step);
  void Finish(const CheckEnd& end);

  UnitModel& model_;
  std::optional<uint16_t> expected_inputs_;
  std::vector<CheckStep> steps_;
  size_t next_ = 0;
  QTimer pause_;
  bool finished_ = false;
};

}  // namespace kvx
