#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sim/device_model.h"
#include "sim/pseudo_terminal.h"

namespace kvx::sim {

// The virtual unit served on a pseudo-terminal from a thread of the test:
// open port_path() as a serial port and talk to it. The model is shared with
// that thread; reach it only through WithModel.
class VirtualUnit {
 public:
  // Throws std::runtime_error when no pseudo-terminal can be had.
  VirtualUnit();
  ~VirtualUnit();
  VirtualUnit(const VirtualUnit&) = delete;
  VirtualUnit& operator=(const VirtualUnit&) = delete;

  const std::string& port_path() const { return port_path_; }

  // Runs f on the model under its lock and returns what f returns.
  template <typename F>
  auto WithModel(F&& f) {
    std::lock_guard lock(model_mutex_);
    return std::forward<F>(f)(model_);
  }

  // Closes the line as an unplugged adapter does; returns once it is closed.
  void HangUp();
  bool line_open() const { return line_open_; }

  // Polls condition under the lock until it holds or timeout passes.
  bool WaitFor(const std::function<bool(const DeviceModel&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10));

 private:
  void Serve();

  PseudoTerminal line_;
  std::string port_path_;
  std::mutex model_mutex_;
  DeviceModel model_;
  std::atomic<bool> line_open_{true};
  std::mutex stop_mutex_;
  std::condition_variable stop_changed_;
  bool stop_ = false;
  std::thread server_;
};

}  // namespace kvx::sim
