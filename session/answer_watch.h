#pragma once

#include <optional>

namespace kvx {

// How a request's missing answer is judged.
enum class RequestKind {
  kCommand,    // a technician's request: stops automatic reading; one unanswered makes the unit silent
  kSideRead,   // a read that leaves automatic reading running; judged as a command
  kPolling,    // automatic reading: three unanswered in a row make the unit silent
  kBroadcast,  // address 0: no unit answers; never judged
  kRestart,    // the unit restarts (into its bootloader, say): no answer can follow; never judged
  kProbe,      // a scan's read of an address that may hold no unit: never judged, either way
};

// Whether the unit answers, from the outcome of each request. The caller
// times every request itself and reports it answered or unanswered; nothing
// here waits.
class AnswerWatch {
 public:
  static constexpr int kPollsMissedForSilence = 3;

  struct Finding {
    std::optional<bool> silent;  // the unit's new state, if it changed
  };

  // A valid answer came.
  Finding Answered();
  // A request's time ran out without a valid answer. kBroadcast and
  // kRestart expect none: nothing.
  Finding Unanswered(RequestKind kind);
  // A new connection starts with no history: answering.
  void Reset();

  bool Silent() const { return silent_; }

 private:
  Finding BecomeSilent();

  int polls_missed_ = 0;
  bool silent_ = false;
};

}  // namespace kvx
