#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sim/device_model.h"
#include "sim/inputs_pattern.h"

namespace kvx::sim {

// The command line of kvx-sim.
struct SimOptions {
  bool help = false;
  bool version = false;
  bool verbose = false;
  std::string link_path;  // a symbolic link to the line, when not empty
  std::string image_out;  // where a completed firmware image is written
  UnitState state;
  std::chrono::milliseconds listen_time = DeviceModel::kDefaultListenTime;
  Faults faults;
  // Inputs that change by themselves from the start, a step every period.
  std::optional<InputsPattern::Kind> inputs_pattern;
  std::chrono::milliseconds inputs_every = InputsPattern::kDefaultPeriod;
};

// Throws std::invalid_argument with a message for the user.
SimOptions ParseSimOptions(std::span<const std::string_view> args);
std::string SimUsage();

}  // namespace kvx::sim
