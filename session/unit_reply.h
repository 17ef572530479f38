#pragma once

#include <QObject>
#include <QString>
#include <optional>

#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "session/answer_watch.h"
#include "session/line_account.h"

namespace kvx {

// How a request ended.
enum class ReplyEnd {
  kAnswered,    // the unit answered it (answer() has what it said)
  kRefused,     // the unit refused it with an exception code
  kUnanswered,  // no answer within its answer time, each attempt; a broadcast or a restart, once written
  kLineLost,    // never answered: the line failed, closed or was taken, before (error() says which)
};

// Why a request ended without reaching the unit, as far as the line can tell.
enum class ReplyError {
  kNone,        // it reached the line, or the line closed or failed under it
  kPortFailed,  // the port refused to write it: ErrorString() has the port's message
  kLineTaken,   // the firmware update holds the line: nothing else goes out until it lets go
};

// One request given to the session, and what became of it. It ends once,
// with Finished; what the unit said, or why nothing came, is read from the
// reply then. An answer that comes after the reply ended unanswered is the
// session's AnsweredLate, not this reply's.
// While it waits it keeps what the line did (account()): why a request
// ended unanswered is read from there.
// The session owns the reply and deletes it later once nothing more can come
// of it: connect to it, do not keep it.
class UnitReply : public QObject {
  Q_OBJECT

 public:
  UnitReply(const UnitRequest& request, RequestKind kind, QObject* parent)
      : QObject(parent), request_(request), kind_(kind) {}

  const UnitRequest& request() const { return request_; }
  RequestKind kind() const { return kind_; }
  // Set as soon as the reply has ended, even while Finished is still on its
  // way (a request refused within Send tells its end once Send has
  // returned).
  std::optional<ReplyEnd> end() const { return end_; }
  // What the unit said: its answer, or its refusal; NotAnAnswer otherwise.
  const UnitAnswer& answer() const { return answer_; }
  ReplyError error() const { return error_; }
  QString ErrorString() const { return error_string_; }
  // What the line did while the request waited, each attempt; complete
  // once the reply has ended.
  const LineAccount& account() const { return account_; }

 signals:
  // The request's frame went out (again for each attempt).
  void Written();
  // The request ended, once: how, with answer(), error() and account()
  // complete.
  void Finished(kvx::ReplyEnd end);

 private:
  friend class Exchange;
  // Ends the reply once; a second end is ignored. Finished is the caller's
  // to emit, by Tell.
  bool End(ReplyEnd end, const UnitAnswer& answer = NotAnAnswer{});
  bool Fail(ReplyError error, const QString& message);
  // Emits Finished with the end.
  void Tell();

  UnitRequest request_;
  RequestKind kind_;
  std::optional<ReplyEnd> end_;
  UnitAnswer answer_ = NotAnAnswer{};
  ReplyError error_ = ReplyError::kNone;
  QString error_string_;
  LineAccount account_;
};

}  // namespace kvx
