/*
 * Keeps at most one waiting request with its deadline and turns sends, answers and elapsed time
 * into findings. A poll overtaken by a new request and a request past its deadline both go through
 * Unanswered, which decides on silence. An answer ends the wait, the run of missed polls and the
 * silence.
 */
#include "link/answer_watch.h"

namespace kvx {

AnswerWatch::Finding AnswerWatch::RequestSent(RequestKind kind, Clock::time_point now) {
  Finding finding;
  if (waiting_ && waiting_->kind == RequestKind::kPolling) finding = Unanswered(RequestKind::kPolling);
  waiting_.reset();
  if (kind != RequestKind::kBroadcast) waiting_ = Waiting{kind, now + kAnswerTime};
  return finding;
}

AnswerWatch::Finding AnswerWatch::Answered() {
  Finding finding;
  waiting_.reset();
  polls_missed_ = 0;
  if (silent_) {
    silent_ = false;
    finding.silent = false;
  }
  return finding;
}

AnswerWatch::Finding AnswerWatch::TimePassed(Clock::time_point now) {
  if (!waiting_ || now < waiting_->deadline) return {};
  const RequestKind kind = waiting_->kind;
  // Cleared so that a second call past the same deadline doesn't count the request again.
  waiting_.reset();
  return Unanswered(kind);
}

std::optional<AnswerWatch::Clock::time_point> AnswerWatch::Deadline() const {
  if (!waiting_) return std::nullopt;
  return waiting_->deadline;
}

void AnswerWatch::Reset() {
  waiting_.reset();
  polls_missed_ = 0;
  silent_ = false;
}

AnswerWatch::Finding AnswerWatch::Unanswered(RequestKind kind) {
  Finding finding{true, std::nullopt};
  bool now_silent = true;
  // Misses 1 and 2 leave the state alone, the third makes it silent; a command doesn't touch the
  // count.
  if (kind == RequestKind::kPolling) now_silent = ++polls_missed_ >= kPollsMissedForSilence;
  if (now_silent && !silent_) {
    silent_ = true;
    finding.silent = true;
  }
  return finding;
}

}  // namespace kvx
