#pragma once

#include <chrono>
#include <mutex>

#include "sim/device_model.h"
#include "sim/pseudo_terminal.h"

namespace kvx::sim {

// Serves a DeviceModel on a pseudo-terminal: bytes from the line are fed to
// the model with the time they came, and its answers are written when due.
// The model is only touched under the given mutex, so another thread may
// read and set it meanwhile.
class UnitServer {
 public:
  UnitServer(PseudoTerminal& line, DeviceModel& model, std::mutex& model_mutex)
      : line_(line), model_(model), model_mutex_(model_mutex) {}

  // One round: waits up to max_wait (less when an answer falls due), feeds
  // what came, writes what is due. False once the line is closed.
  bool ServeOnce(std::chrono::milliseconds max_wait);

 private:
  PseudoTerminal& line_;
  DeviceModel& model_;
  std::mutex& model_mutex_;
};

}  // namespace kvx::sim
