/*
 * Keeps the unit's silent state from the outcomes the caller reports. A Finding carries a value
 * only when that state changes, so further misses while silent report nothing.
 */
#include "session/answer_watch.h"

namespace kvx {

AnswerWatch::Finding AnswerWatch::Answered() {
  Finding finding;
  polls_missed_ = 0;
  if (silent_) {
    silent_ = false;
    finding.silent = false;
  }
  return finding;
}

AnswerWatch::Finding AnswerWatch::Unanswered(RequestKind kind) {
  switch (kind) {
    case RequestKind::kCommand:
    case RequestKind::kSideRead:
      return BecomeSilent();
    case RequestKind::kPolling:
      // The first two misses return nothing and the third makes the unit silent; an answer in
      // between starts the count again.
      if (++polls_missed_ < kPollsMissedForSilence) return {};
      return BecomeSilent();
    case RequestKind::kBroadcast:
    case RequestKind::kRestart:
    case RequestKind::kProbe:
      return {};
  }
  return {};
}

void AnswerWatch::Reset() {
  polls_missed_ = 0;
  silent_ = false;
}

AnswerWatch::Finding AnswerWatch::BecomeSilent() {
  if (silent_) return {};
  silent_ = true;
  return {true};
}

}  // namespace kvx
