#pragma once

#include <QObject>
#include <cstdint>
#include <optional>

#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "session/answer_watch.h"

namespace kvx {

class Session;

// How a request ended.
enum class ReplyEnd {
  kAnswered,    // the unit answered it (Answered has what it said)
  kRefused,     // the unit refused it with an exception code
  kUnanswered,  // no answer within its answer time, each attempt; a broadcast or a restart, once written
  kLineLost,    // the line failed, or the session closed, before it was answered
};

// One request given to the session, and what became of it. It ends once,
// with Finished after the signal that says how. Until a newer request goes
// out, an unanswered request may still be answered late (AnsweredLate).
// The session owns the reply and deletes it later once nothing more can come
// of it: connect to it, do not keep it.
class UnitReply : public QObject {
  Q_OBJECT

 public:
  UnitReply(const UnitRequest& request, RequestKind kind, QObject* parent)
      : QObject(parent), request_(request), kind_(kind) {}

  const UnitRequest& request() const { return request_; }
  RequestKind kind() const { return kind_; }
  std::optional<ReplyEnd> end() const { return end_; }
  // What the unit said: its answer, or its refusal; NotAnAnswer otherwise.
  const UnitAnswer& answer() const { return answer_; }

 signals:
  // The request's frame went out (again for each attempt).
  void Written();
  void Answered(const kvx::UnitAnswer& answer);
  void Refused(uint8_t exception_code);
  void Unanswered();
  void LineLost();
  void Finished(kvx::ReplyEnd end);
  // The answer came after the reply ended unanswered, before anything newer
  // went out.
  void AnsweredLate(const kvx::UnitAnswer& answer);

 private:
  friend class Session;
  // Each ends the reply once; a second end is ignored.
  void End(ReplyEnd end, const UnitAnswer& answer = NotAnAnswer{});
  void EndLate(const UnitAnswer& answer);

  UnitRequest request_;
  RequestKind kind_;
  std::optional<ReplyEnd> end_;
  UnitAnswer answer_ = NotAnAnswer{};
};

}  // namespace kvx
