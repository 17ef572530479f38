#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cli/cli_failure.h"

namespace kvx {

class Output;
struct UnitOptions;
class UnitLink;

// How one run of kvxctl ends: once, with its exit code, and for a failure
// its message on standard error; then finished is told the exit code.
class CliRun {
 public:
  CliRun(Output& out, std::function<void(int exit_code)> finished);
  ~CliRun();

  bool finished() const { return finished_; }
  int exit_code() const { return exit_code_; }

  void Succeed();
  void Fail(const CliFailure& failure);
  // Tells the failure now and goes on; the run ends with its code at best.
  void FailLater(const CliFailure& failure);
  // Ends with the code; whatever there was to say is said.
  void EndWith(ExitCode code) { Finish(code); }
  // A unit's link whose failure ends the run; it lives as long as the run.
  UnitLink& Link(const UnitOptions& unit);
  // Work that must live as long as the run.
  void Keep(std::shared_ptr<void> work) { kept_.push_back(std::move(work)); }

 private:
  void Finish(int exit_code);

  Output& out_;
  std::function<void(int)> told_finished_;
  bool finished_ = false;
  int exit_code_ = kExitDone;
  int least_exit_code_ = kExitDone;
  std::vector<std::unique_ptr<UnitLink>> links_;
  std::vector<std::shared_ptr<void>> kept_;
};

}  // namespace kvx
