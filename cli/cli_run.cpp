/*
 * Ends a run once: Succeed, Fail and EndWith meet in Finish, where the first call wins and later
 * ones do nothing.
 */
#include "cli/cli_run.h"

#include <algorithm>

#include "cli/output.h"
#include "station/unit_link.h"

namespace kvx {

CliRun::CliRun(Output& out, std::function<void(int exit_code)> finished)
    : out_(out), told_finished_(std::move(finished)) {}
// Defined here because destroying links_ needs the complete UnitLink, which the header only
// declares.
CliRun::~CliRun() = default;

void CliRun::Succeed() { Finish(kExitDone); }

void CliRun::Fail(const CliFailure& failure) {
  if (finished_) return;
  out_.Failure(failure);
  Finish(failure.code());
}

void CliRun::FailLater(const CliFailure& failure) {
  if (finished_) return;
  out_.Failure(failure);
  least_exit_code_ = std::max<int>(least_exit_code_, failure.code());
}

UnitLink& CliRun::Link(const UnitOptions& unit) {
  links_.push_back(std::make_unique<UnitLink>(unit));
  UnitLink& link = *links_.back();
  QObject::connect(&link, &UnitLink::Failed, &link,
                   [this](const StationFailure& failure) { Fail(CliFailureOf(failure)); });
  return link;
}

void CliRun::Finish(int exit_code) {
  if (finished_) return;
  // Set before the callback, so that a call from it back into the run returns at once.
  finished_ = true;
  // FailLater with code 3 and then Succeed ends with 3, not 0.
  exit_code_ = std::max(exit_code, least_exit_code_);
  told_finished_(exit_code_);
}

}  // namespace kvx
