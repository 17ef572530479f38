/*
 * Reads one typed line, changes the model's inputs or their pattern, and replies with the inputs
 * that result. ApplyInputCommand splits the line into words and Apply does the work, refusing a
 * bad line by throwing std::invalid_argument, whose text becomes the reply. Apply parses the
 * arguments before it touches the model, so a refused line changes nothing.
 */
#include "sim/input_commands.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "sim/number_text.h"

namespace kvx::sim {
namespace {

constexpr uint16_t kFab = 0x0100;

std::vector<std::string> Words(std::string_view line) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// "inputs 0x0181: IN1 IN8 FAB active", or a pattern and its step.
std::string InputsText(const DeviceModel& model) {
  if (const auto& pattern = model.inputs_pattern()) {
    return "inputs " + std::string(InputsPattern::NameOf(pattern->kind())) + ", a step every " +
           std::to_string(pattern->period().count()) + " ms";
  }
  const uint16_t word = model.state().inputs;
  // Six characters and the closing zero fit, as a 16-bit word has at most four hex digits.
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%04X", word);
  std::string active;
  for (int n = 0; n < 8; ++n) {
    if ((word >> n) & 1) active += " IN" + std::to_string(n + 1);
  }
  // The whole high byte is compared: 0x0181 shows FAB, 0x0381 does not.
  if ((word & 0xFF00) == kFab) active += " FAB";
  return std::string("inputs ") + hex + ":" + (active.empty() ? " none" : active) + " active";
}

// The inputs a pattern has reached are held from now on, as the state.
void HoldInputs(DeviceModel& model, Clock::time_point now) {
  // The state may be as old as the last request served, so the pattern is asked for the inputs of
  // now before it is removed.
  if (const auto& pattern = model.inputs_pattern()) model.state().inputs = pattern->InputsAt(now);
  model.SetInputsPattern(std::nullopt);
}

bool OnOff(const std::string& word) {
  if (word == "on") return true;
  if (word == "off") return false;
  throw std::invalid_argument("'" + word + "': say on or off");
}

// words must not be empty, as front() is read at once; ApplyInputCommand sees to that.
void Apply(std::string_view line, const std::vector<std::string>& words, DeviceModel& model, Clock::time_point now) {
  const std::string& command = words.front();
  const size_t arguments = words.size() - 1;
  if (command == "inputs" && arguments == 1) {
    const auto inputs = static_cast<uint16_t>(NumberIn("inputs", words[1], 0, 0xFFFF));
    HoldInputs(model, now);
    // Written after HoldInputs, which would otherwise overwrite the new word with the pattern's.
    model.state().inputs = inputs;
  } else if (command == "input" && arguments == 2) {
    const uint16_t bit = words[1] == "fab" || words[1] == "FAB"
                             ? kFab
                             : static_cast<uint16_t>(1U << (NumberIn("input", words[1], 1, 8) - 1));
    const bool on = OnOff(words[2]);
    HoldInputs(model, now);
    uint16_t& inputs = model.state().inputs;
    // Only the named bit changes: input 8 is bit 0x80, so switching it off turns 0x0181 into
    // 0x0101.
    inputs = static_cast<uint16_t>(on ? inputs | bit : inputs & ~bit);
  } else if (command == "pattern" && arguments == 1 && words[1] == "off") {
    // Tested before the general pattern branch, which would look up "off" as the name of a
    // pattern.
    HoldInputs(model, now);
  } else if (command == "pattern" && (arguments == 1 || arguments == 2)) {
    const auto kind = InputsPattern::KindNamed(words[1]);
    if (!kind) throw std::invalid_argument("pattern: '" + words[1] + "' is no pattern: say walk, count or off");
    const std::chrono::milliseconds period =
        arguments == 2 ? std::chrono::milliseconds(NumberIn("pattern", words[2], 1, 3'600'000))
                       : InputsPattern::kDefaultPeriod;
    model.SetInputsPattern(InputsPattern(*kind, period, now));
  } else {
    throw std::invalid_argument("'" + std::string(line) + "' is no command; type help");
  }
}

}  // namespace

CommandReply ApplyInputCommand(std::string_view line, DeviceModel& model, Clock::time_point now) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return {true, {}};
  if (words.front() == "help") return {true, InputCommandsUsage()};
  try {
    Apply(line, words, model, now);
  } catch (const std::invalid_argument& e) {
    // Only this exception type becomes a reply; any other leaves the function.
    return {false, e.what()};
  }
  // Read back from the model after the change, so a running pattern is named instead of a word.
  return {true, InputsText(model)};
}

std::string InputCommandsUsage() {
  return R"(Commands on standard input, a line each, while it runs (register 4, the
inputs, stays read-only on the line):
  inputs WORD            set the inputs: FAB high byte, inputs 1-8 low
  input N on|off         set input N (1 to 8, or fab)
  pattern walk|count [MS]
                         let the inputs change by themselves, a step every MS
                         milliseconds (default 1000): walk, one input at a
                         time; count, IN1 to IN8 and FAB counting in binary
  pattern off            keep the inputs where the pattern left them
  help                   list these commands
Each command is answered with the inputs as they are then.
)";
}

}  // namespace kvx::sim
