#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "link/bytes.h"

namespace kvx::sim {

// The master side of a raw pseudo-terminal: what a serial adapter looks like
// to a program that opens device_path(). POSIX only, for the virtual unit and
// for tests.
class PseudoTerminal {
 public:
  // Throws std::runtime_error when no pseudo-terminal can be had.
  // keep_device_open holds the device side open as well, so that a client that
  // closes and reopens the port does not hang up the line in between.
  explicit PseudoTerminal(bool keep_device_open = true);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& device_path() const { return device_path_; }
  int master_fd() const { return master_fd_; }
  bool is_open() const { return master_fd_ >= 0; }

  // Writes every byte; false when the line is gone.
  bool Write(std::span<const uint8_t> bytes);
  // Waits up to timeout for bytes and returns what is there (maybe nothing).
  Bytes Read(std::chrono::microseconds timeout);
  // Closes both sides: the client sees the line hang up, as with an
  // unplugged adapter.
  void HangUp();

 private:
  int master_fd_ = -1;
  int device_fd_ = -1;
  std::string device_path_;
};

}  // namespace kvx::sim
