#pragma once

#include <chrono>
#include <optional>

namespace kvx {

// How a request expects its answer to be judged.
enum class RequestKind {
  kCommand,  // one unanswered request makes the unit silent
  kPolling,  // automatic reading: three unanswered in a row do
  kBroadcast,  // address 0: no unit answers
};

// Whether the unit answers: every request gets a fixed time for a valid
// answer. The caller gives the time and asks again at Deadline(); nothing
// here waits.
class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kAnswerTime{300};
  static constexpr int kPollsMissedForSilence = 3;

  // What a step found: the request that went unanswered, if one did, and the
  // unit's new state, if it changed.
  struct Finding {
    bool request_unanswered = false;
    std::optional<bool> silent;
  };

  // A new request went out. A poll still waiting is unanswered now: its
  // answer could no longer be taken. A command still waiting is forgotten.
  Finding RequestSent(RequestKind kind, Clock::time_point now);
  // A valid answer came.
  Finding Answered();
  // Time passed: the waiting request may have run out of time.
  Finding TimePassed(Clock::time_point now);
  // When TimePassed next has something to judge.
  std::optional<Clock::time_point> Deadline() const;
  // A new connection starts with no history: answering, nothing waiting.
  void Reset();

  bool Silent() const { return silent_; }

 private:
  struct Waiting {
    RequestKind kind;
    Clock::time_point deadline;
  };
  Finding Unanswered(RequestKind kind);

  std::optional<Waiting> waiting_;
  int polls_missed_ = 0;
  bool silent_ = false;
};

}  // namespace kvx
