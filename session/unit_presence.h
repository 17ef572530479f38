#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

#include "registers/unit_answer.h"
#include "session/unit_reply.h"

namespace kvx {

class ExceptionSink;
class Session;

// How often a unit is asked whether it is there, and for how long.
struct PresencePace {
  // From one question to the next; a question still waiting for its answer
  // delays the next.
  std::chrono::milliseconds period{1000};
  // AwaitAnswer gives up once this has passed without an answer (0: one
  // question); none asks until an answer comes.
  std::optional<std::chrono::milliseconds> limit;
  // How often each question is sent before it counts as unanswered.
  int attempts = 1;
};

// Whether a unit is on the line, by its device register (version and mode)
// read once a period: AwaitAnswer until it answers (a unit plugged in, or
// back from its bootloader after an update), AwaitSilence until a question
// goes unanswered (the unit was unplugged). The questions go to the unit
// talked to, beside the automatic reading: an unanswered one marks the unit
// silent and an answer ends the silence, as for any request. Every wait is a
// timer.
class UnitPresence : public QObject {
  Q_OBJECT

 public:
  // A question that cannot be written goes to failures, and the waiting ends.
  UnitPresence(Session& session, ExceptionSink& failures);

  void AwaitAnswer(const PresencePace& pace);
  // A unit restarting after an update, as kvxctl's check and the window's
  // read-back wait for it: asked at once, then once a comeback_period, for
  // at most comeback_limit (Timings), each question sent once.
  void AwaitComeback();
  void AwaitSilence(const PresencePace& pace);
  // Nothing more is asked or told.
  void Stop();
  bool Waiting() const { return awaited_ != Awaited::kNothing; }
  // The pace of the last wait: how long an answer was awaited when it gave
  // up.
  const PresencePace& pace() const { return pace_; }

 signals:
  // What the unit says of itself.
  void Answered(const kvx::DeviceInfo& device);
  // AwaitAnswer's limit passed without an answer.
  void GaveUp();
  // AwaitSilence: a question went unanswered.
  void Gone();

 private:
  enum class Awaited { kNothing, kAnswer, kSilence };

  void Await(Awaited awaited, const PresencePace& pace);
  void Ask();
  void Heard(ReplyEnd end, const UnitAnswer& answer);
  void AskAgainLater();

  Session& session_;
  ExceptionSink& failures_;
  Awaited awaited_ = Awaited::kNothing;
  PresencePace pace_;
  QTimer next_question_;
  QElapsedTimer since_start_;
  QElapsedTimer since_question_;
  // Replies to questions asked before the last Stop are not heard.
  unsigned round_ = 0;
};

}  // namespace kvx
