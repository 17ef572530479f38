#include "session/unit_presence.h"

#include <algorithm>

#include "registers/request_catalogue.h"
#include "session/guarded.h"
#include "session/session.h"

namespace kvx {

UnitPresence::UnitPresence(Session& session, ExceptionSink& failures) : session_(session), failures_(failures) {
  next_question_.setSingleShot(true);
  next_question_.setTimerType(Qt::PreciseTimer);
  connect(&next_question_, &QTimer::timeout, this, [this] {
    try {
      Ask();
    } catch (...) {
      Stop();
      ReportTo(failures_, std::current_exception());
    }
  });
}

void UnitPresence::AwaitAnswer(const PresencePace& pace) { Await(Awaited::kAnswer, pace); }

void UnitPresence::AwaitComeback() {
  const Timings& timings = session_.timings();
  AwaitAnswer({timings.comeback_period, timings.comeback_limit, 1});
}

void UnitPresence::AwaitSilence(const PresencePace& pace) { Await(Awaited::kSilence, pace); }

void UnitPresence::Await(Awaited awaited, const PresencePace& pace) {
  Stop();
  awaited_ = awaited;
  pace_ = pace;
  since_start_.start();
  Ask();
}

void UnitPresence::Stop() {
  awaited_ = Awaited::kNothing;
  next_question_.stop();
  ++round_;
}

void UnitPresence::Ask() {
  since_question_.start();
  UnitReply* reply = session_.Send(requests::ReadDevice(session_.UnitAddress()),
                                   {RequestKind::kSideRead, std::nullopt, std::max(pace_.attempts, 1)});
  connect(reply, &UnitReply::Finished, this, [this, reply, round = round_](ReplyEnd end) {
    if (round == round_) Heard(end, reply->answer());
  });
}

void UnitPresence::Heard(ReplyEnd end, const UnitAnswer& answer) {
  // A lost line is told by the session to whoever watches it.
  if (end == ReplyEnd::kLineLost) {
    Stop();
    return;
  }
  const ReadAnswer* read = std::get_if<ReadAnswer>(&answer);
  // A refusal counts as a sign of life here, so it prolongs a wait for silence; a wait for an
  // answer ends only with device data.
  const bool there = end != ReplyEnd::kUnanswered;
  if (awaited_ == Awaited::kSilence) {
    if (there) {
      AskAgainLater();
      return;
    }
    Stop();
    emit Gone();
    return;
  }
  if (read && read->device) {
    // Stopped before the signal goes out, so that a slot can begin a new wait without having it
    // ended here.
    Stop();
    emit Answered(*read->device);
    return;
  }
  if (pace_.limit && since_start_.elapsed() >= pace_.limit->count()) {
    Stop();
    emit GaveUp();
    return;
  }
  AskAgainLater();
}

void UnitPresence::AskAgainLater() {
  const qint64 waited = since_question_.elapsed();
  // With a period of 1000 ms, an answer after 300 ms leaves 700 ms to wait; one after 1200 ms
  // leaves 0, never a negative interval.
  next_question_.start(static_cast<int>(std::max<qint64>(pace_.period.count() - waited, 0)));
}

}  // namespace kvx
