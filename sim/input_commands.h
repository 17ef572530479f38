#pragma once

#include <string>
#include <string_view>

#include "sim/device_model.h"

namespace kvx::sim {

// What kvx-sim says to a line typed on its standard input: the inputs as
// they are after it, or why the line was refused.
struct CommandReply {
  bool done;
  std::string text;
};

// A line typed on kvx-sim's standard input, applied to the unit's inputs at
// the time given (see InputCommandsUsage). An empty line does nothing and
// gets an empty reply. The unit's answers on the line are untouched: a
// write of register 4 is still refused there.
CommandReply ApplyInputCommand(std::string_view line, DeviceModel& model, Clock::time_point now);

// The commands, for --help and "help".
std::string InputCommandsUsage();

}  // namespace kvx::sim
