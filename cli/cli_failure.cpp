/*
 * Turns station failures and caught exceptions into the CliFailure that carries kvxctl's exit
 * code.
 */
#include "cli/cli_failure.h"

namespace kvx {

ExitCode ExitCodeOf(StationExit exit) {
  switch (exit) {
    case StationExit::kDone:
      return kExitDone;
    case StationExit::kUnitFailed:
      return kExitRefused;
    case StationExit::kBadSetup:
      return kExitUsage;
    case StationExit::kNoAnswer:
      return kExitNoAnswer;
    case StationExit::kPortFailed:
      return kExitPort;
    case StationExit::kBrokenOff:
      return kExitBrokenOff;
  }
  // Reached only by a value that is none of the enumerators; with no default case, the compiler
  // can warn of one left out above.
  return kExitPort;
}

CliFailure CliFailureOf(const StationFailure& failure) {
  CliFailure told(ExitCodeOf(failure.code()), failure.error(), failure.message(), failure.port(), failure.hint());
  told.SetCause(failure.cause(), failure.counts());
  return told;
}

CliFailure CliFailureOf(std::exception_ptr thrown, const QString& port_name) {
  try {
    // thrown must not be null: rethrowing a null pointer is undefined.
    std::rethrow_exception(thrown);
  } catch (const CliFailure& e) {
    return e;
  } catch (...) {
    return CliFailureOf(FailureOf(std::current_exception(), port_name));
  }
}

}  // namespace kvx
