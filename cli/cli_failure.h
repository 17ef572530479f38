#pragma once

#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

#include "station/failure.h"
#include "station/failure_of.h"

namespace kvx {

// kvxctl's exit codes.
enum ExitCode : int {
  kExitDone = 0,
  kExitRefused = 1,  // the unit answered with an error or refused the update
  kExitUsage = 2,    // bad usage or a bad file
  kExitNoAnswer = 3,
  kExitPort = 4,  // the port could not be opened, or was lost
  // Broken off by a second Ctrl+C or SIGTERM: the shell's code for a program
  // ended by Ctrl+C.
  kExitBrokenOff = 130,
};

// kvxctl's code for how the station's work ended.
ExitCode ExitCodeOf(StationExit exit);

// kvxctl's own stable codes under --json, beside the station's.
namespace error_code {
inline constexpr char kUnknownCommand[] = "unknown_command";
inline constexpr char kUnknownOption[] = "unknown_option";
inline constexpr char kTraceFile[] = "trace_file";
inline constexpr char kBadAnswer[] = "bad_answer";
}  // namespace error_code

// A failure that ends a command, with kvxctl's exit code.
using CliFailure = Failure<ExitCode>;

// The station's failure, as kvxctl tells it.
CliFailure CliFailureOf(const StationFailure& failure);

// Bad usage: exit 2.
[[noreturn]] inline void BadUsage(const QString& why) { throw CliFailure(kExitUsage, error_code::kUsage, why); }

// What was thrown, on the port named (empty when no port is concerned): a
// CliFailure as it is, anything else as the station tells it (FailureOf).
CliFailure CliFailureOf(std::exception_ptr thrown, const QString& port_name);

// Runs work; none when it returns, else what it threw, as CliFailureOf tells
// it.
template <typename Work>
std::optional<CliFailure> CliFailureFrom(const QString& port_name, Work&& work) {
  if (const std::exception_ptr thrown = ThrownBy(std::forward<Work>(work))) return CliFailureOf(thrown, port_name);
  return std::nullopt;
}

}  // namespace kvx
