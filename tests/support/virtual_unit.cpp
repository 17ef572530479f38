/*
 * Runs a simulated unit on a pseudo-terminal in its own thread, sharing the model with the test
 * under model_mutex_, until a stop is requested or the line ends.
 */
#include "tests/support/virtual_unit.h"

#include "sim/unit_server.h"

namespace kvx::sim {

// server_ is declared last, so the thread starts with the other members already built.
VirtualUnit::VirtualUnit() : port_path_(line_.device_path()), server_([this] { Serve(); }) {}

VirtualUnit::~VirtualUnit() {
  {
    std::lock_guard lock(stop_mutex_);
    stop_ = true;
  }
  stop_changed_.notify_all();
  server_.join();
}

void VirtualUnit::Serve() {
  UnitServer server(line_, model_, model_mutex_);
  for (;;) {
    {
      std::lock_guard lock(stop_mutex_);
      if (stop_) return;
    }
    // Short rounds, so that a stop or a hang-up is seen quickly.
    if (!server.ServeOnce(std::chrono::milliseconds(10))) break;
  }
  line_open_ = false;
  // Waits for the destructor; the predicate also covers a stop set before this line.
  std::unique_lock lock(stop_mutex_);
  stop_changed_.wait(lock, [this] { return stop_; });
}

void VirtualUnit::HangUp() {
  WithModel([](DeviceModel& model) { model.HangUp(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (line_open_ && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool VirtualUnit::WaitFor(const std::function<bool(const DeviceModel&)>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so even a zero timeout tests once; the sleep holds no lock.
    if (WithModel([&](const DeviceModel& model) { return condition(model); })) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace kvx::sim
