/*
 * Walks a unit through a fixed list of test steps, one at a time. Next picks a step, Run announces
 * and sends it, and Ended judges its reply; a good reply starts a pause whose timeout calls Next
 * again, so a step is sent only after the one before was answered. The finished flag closes the
 * loop: after an end or a stop, late replies and timeouts change nothing.
 */
#include "station/unit_check.h"

#include <variant>

#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "session/unit_model.h"
#include "session/unit_reply.h"

namespace kvx {

UnitCheck::UnitCheck(UnitModel& model, const Timings& timings, std::optional<uint16_t> expected_inputs)
    : model_(model), expected_inputs_(expected_inputs), steps_(Steps()) {
  pause_.setSingleShot(true);
  pause_.setInterval(timings.check_step);
  connect(&pause_, &QTimer::timeout, this, [this] { Next(); });
}

// The display first, then 16 LED steps (LED 1 green, LED 1 red, up to LED 8 red), three outputs,
// off and the inputs: 22 in all. The inputs must come last, because Ended finishes the check on
// them.
std::vector<CheckStep> UnitCheck::Steps() {
  std::vector<CheckStep> steps{{CheckStep::Kind::kDisplay}};
  for (int led = 1; led <= 8; ++led) {
    steps.push_back({CheckStep::Kind::kLed, led, 1});
    steps.push_back({CheckStep::Kind::kLed, led, 2});
  }
  for (int output = 1; output <= 3; ++output) steps.push_back({CheckStep::Kind::kOutputs, output});
  steps.push_back({CheckStep::Kind::kOff});
  steps.push_back({CheckStep::Kind::kInputs});
  return steps;
}

void UnitCheck::Start() {
  next_ = 0;
  finished_ = false;
  Next();
}

void UnitCheck::Stop() {
  finished_ = true;
  pause_.stop();
}

void UnitCheck::Next() {
  if (finished_) return;
  if (next_ == steps_.size()) {
    Finish({CheckEnd::Result::kPassed});
    return;
  }
  Run(steps_[next_++]);
}

void UnitCheck::Run(const CheckStep& step) {
  emit Stepped(step);
  UnitReply* reply = Send(step);
  connect(reply, &UnitReply::Finished, this, [this, reply, step] { Ended(reply, step); });
}

UnitReply* UnitCheck::Send(const CheckStep& step) {
  switch (step.kind) {
    case CheckStep::Kind::kDisplay:
      return model_.WriteDisplay(888, {DigitCode::kDigit, DigitCode::kDigit, DigitCode::kDigit});
    case CheckStep::Kind::kLed: {
      LedStates leds{};
      // Set in a fresh, all-off group each time, so the LED of the step before is not kept: LED 3
      // red is entry 2 with state 2.
      leds.led_state[static_cast<size_t>(step.index - 1)] = step.state;
      model_.ChangeLeds(leds);
      return model_.WriteLeds();
    }
    case CheckStep::Kind::kOutputs:
      model_.ChangeOutputs({step.index == 1, step.index == 2, step.index == 3});
      return model_.WriteOutputs();
    case CheckStep::Kind::kOff:
      // The LEDs were left red on LED 8: both groups go off, one after the
      // other, as a single step.
      model_.ChangeLeds(LedStates{});
      model_.WriteLeds();
      model_.ChangeOutputs({false, false, false});
      return model_.WriteOutputs();
    case CheckStep::Kind::kInputs:
      return model_.ReadInputs();
  }
  return model_.ReadInputs();
}

void UnitCheck::Ended(UnitReply* reply, const CheckStep& step) {
  if (finished_) return;
  const std::optional<ReplyEnd> end = reply->end();
  // Looked at before the reply's end, so a refusal is told with its exception code whatever that
  // end is.
  if (const auto* refused = std::get_if<Refused>(&reply->answer())) {
    Finish({CheckEnd::Result::kRefused, step, refused->exception_code});
    return;
  }
  if (end == ReplyEnd::kUnanswered) {
    Finish({CheckEnd::Result::kUnanswered, step});
    return;
  }
  if (end != ReplyEnd::kAnswered) {
    Finish({CheckEnd::Result::kLineLost, step});
    return;
  }
  if (step.kind == CheckStep::Kind::kInputs) {
    const auto* read = std::get_if<ReadAnswer>(&reply->answer());
    const std::optional<uint16_t> inputs =
        read != nullptr && read->inputs ? std::optional<uint16_t>(WordOf(*read->inputs)) : std::nullopt;
    // Without an expectation any reading passes, even a missing one; with one, a missing reading
    // fails. Both words go through InputStatesOf, so only what it yields is compared.
    const bool as_expected =
        !expected_inputs_ || (inputs && InputStatesOf(*inputs) == InputStatesOf(*expected_inputs_));
    Finish({as_expected ? CheckEnd::Result::kPassed : CheckEnd::Result::kWrongInputs, step, std::nullopt, inputs});
    return;
  }
  pause_.start();
}

void UnitCheck::Finish(const CheckEnd& end) {
  if (finished_) return;
  finished_ = true;
  pause_.stop();
  emit Finished(end);
}

}  // namespace kvx
