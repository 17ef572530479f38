#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <span>

#include "connection/com_port.h"
#include "connection/guarded.h"
#include "connection/session.h"
#include "link/response_receiver.h"

namespace kvx {

// One unit on one port for the command line: every request waits for its
// answer, checks that it fits, and is tried three times before it fails.
// Failures are CliFailure with their exit code.
class UnitLink : public ExceptionSink {
 public:
  UnitLink(const QString& port_name, uint8_t address, std::chrono::milliseconds timeout);
  ~UnitLink() override;

  const QString& port_name() const { return port_name_; }
  Session& session() { return session_; }

  // The checked answer. A refusal fails with the unit's exception code.
  Response Request(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload);
  // A request that the unit does not answer (it restarts).
  void Send(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload);
  // A frame of the bootloader's, written as it stands.
  void SendFrame(std::span<const uint8_t> frame);
  // Lets the event loop run for a while, receiving.
  void Pause(std::chrono::milliseconds time);
  // Fails when the line went away, with what the port said.
  void ThrowIfLost();

  void HandleException(std::exception_ptr failure) override;

 private:
  QString port_name_;
  std::chrono::milliseconds timeout_;
  SerialComPort port_;
  Session session_;
  QString lost_;
  std::exception_ptr receive_failure_;
};

// The failure for a port that cannot be opened, and on a second line what to
// do about it, the same hint the window gives.
std::string PortOpenFailureText(const QString& port_name, const PortOpenError& error);

}  // namespace kvx
