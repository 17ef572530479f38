#pragma once

#include <stdexcept>
#include <string>

namespace kvx {

// kvxctl's exit codes.
enum ExitCode : int {
  kExitDone = 0,
  kExitRefused = 1,   // the unit answered with an error or refused the update
  kExitUsage = 2,     // bad usage or a bad file
  kExitNoAnswer = 3,
  kExitPort = 4,      // the port could not be opened, or was lost
};

// A failure that ends a command: one line for standard error, and the exit
// code it gives.
class CliFailure : public std::runtime_error {
 public:
  CliFailure(ExitCode code, const std::string& message) : runtime_error(message), code_(code) {}
  ExitCode code() const { return code_; }

 private:
  ExitCode code_;
};

}  // namespace kvx
