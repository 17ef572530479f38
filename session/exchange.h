#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/bytes.h"
#include "link/capture_cutter.h"
#include "link/echo_filter.h"
#include "link/response_receiver.h"
#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "session/answer_watch.h"
#include "session/line_statistics.h"
#include "session/timings.h"
#include "session/traffic_line.h"
#include "session/unit_reply.h"

namespace kvx {

class ExceptionSink;
class SessionLine;

// How a request is judged: what kind it is, and how long and how often it
// waits for its answer (the session's answer time and attempts where not
// given).
struct Judging {
  Judging(RequestKind kind = RequestKind::kCommand, std::optional<std::chrono::milliseconds> answer_time = {},
          std::optional<int> attempts = {})
      : kind(kind), answer_time(answer_time), attempts(attempts) {}
  RequestKind kind;
  std::optional<std::chrono::milliseconds> answer_time;
  std::optional<int> attempts;
};

// The requests on the line, one at a time: the queue, each request's answer
// time and attempts, the answers matched to the request they answer (the
// adapter's echo set aside, answers put together from their pieces),
// whether the unit answers, and each request's reply with the account of
// what the line did while it waited. After an attempt goes unanswered the
// line is guarded: whatever could take its late answer waits until the
// line has been quiet, so that every answer is taken for its own request.
// It writes through the line and is fed what the line receives.
class Exchange : public QObject {
  Q_OBJECT

 public:
  Exchange(SessionLine& line, ExceptionSink& failures, const Timings& timings);

  void SetAnswerTime(std::chrono::milliseconds time) { answer_time_ = time; }
  void SetAttempts(int attempts) { attempts_ = attempts < 1 ? 1 : attempts; }
  std::chrono::milliseconds AnswerTime() const { return answer_time_; }
  int Attempts() const { return attempts_; }
  BusAddress UnitAddress() const { return unit_address_; }
  void SetUnitAddress(BusAddress address) { unit_address_ = address; }

  // As Session::Send; by_holder: given by the holder of the line's lease.
  UnitReply* Send(const UnitRequest& request, const Judging& judging, bool by_holder = false);
  bool Idle() const { return queue_.empty() && !answer_timer_.isActive() && !retry_due_; }
  // A request is on the line with its answer time running, or waits for the
  // line to go quiet before it goes out.
  bool AnswerDue() const { return answer_timer_.isActive() || (guard_ != Guard::kNone && !Idle()); }

  // The line is leased: only the holder's requests go out.
  bool Leased() const { return leased_; }

  // What the line received.
  void Receive(const QByteArray& received);
  // What waited for the line goes out, as far as the line is free.
  void SendWaiting();
  // Every reply still open ends: nothing can answer it any more.
  void Drop();
  // A new connection: nothing held belongs to it. Once the port is open,
  // the first request waits for the line to go quiet.
  void ForgetHeld();
  // A network port has connected: as ForgetHeld's first quiet time.
  void ListenFirst();
  // A new connection or STOP: the unit counts as answering.
  void ResetSilence() { answer_watch_.Reset(); }
  // Since the connection began.
  const LineStatistics& Statistics() const { return statistics_; }

 signals:
  void Traffic(const kvx::TrafficEvent& event);
  void Frame(const kvx::LineFrame& frame);
  // Each receive event's bytes as they came, the echo taken off, once they
  // are logged and any answer in them is taken.
  void Chunk(const kvx::Bytes& chunk);
  void SilenceChanged(bool silent);
  // A request's answer came after its reply ended unanswered, before
  // anything newer went out. Never for a probe.
  void AnsweredLate(const kvx::UnitRequest& request, const kvx::UnitAnswer& answer);

 private:
  friend class LineLease;
  void Lease() { leased_ = true; }
  void Release() { leased_ = false; }
  // Written at once as it stands; false when the port refuses it, reported
  // once as a refused request's write is.
  bool SendFrame(std::span<const uint8_t> frame);

  struct Request {
    UnitRequest request;
    Bytes frame;
    RequestKind kind;
    std::chrono::milliseconds answer_time;
    int attempts;
    UnitReply* reply;
    int written = 0;  // attempts that went out
  };

  // Why the line is held before the next request goes out.
  enum class Guard {
    kNone,
    kLateAnswer,  // an attempt went unanswered, or an answer may have been an earlier copy's
    kFirstQuiet,  // a fresh connection listens before its first request
  };

  void Report(TrafficKind kind, const Bytes& bytes, uint8_t exception_code = 0);
  void Capture(const std::vector<CapturedFrame>& packets);
  bool Write(const Request& request);
  void WriteFrame(const Request& request);
  void Tell(UnitReply* reply, const std::function<void()>& tell);
  void End(UnitReply* reply, ReplyEnd end, const UnitAnswer& answer = NotAnAnswer{});
  void Fail(UnitReply* reply, ReplyError error, const QString& message);
  void Take(const Bytes& chunk);
  void TakeAnswers();
  void TakeAnswer(const UnitAnswer& answer);
  void AnswerTimeUp();
  void Watch(const AnswerWatch::Finding& finding);
  // One part of what the line did: on the account of the request answers
  // are matched to, of the attempt, and in the statistics.
  void Record(const LineAccount& part);
  // The frames from other units among the bytes heard since the last time;
  // how many of those bytes go up to the last whole frame among them.
  size_t RecordHeard();
  std::chrono::milliseconds GuardQuiet(const Request& request) const;
  void StartGuard(Guard guard, std::chrono::milliseconds quiet, BusAddress address);
  // Something came: the quiet time starts again, within the guard's bound.
  void StillNotQuiet();
  void StopGuard();
  void GuardOver();
  bool HeldByGuard(const Request& next) const;

  SessionLine& line_;
  ExceptionSink& failures_;
  const Timings timings_;
  ResponseReceiver receiver_;
  CaptureCutter capture_;
  // When the last bytes came in: the time of a packet of what came in.
  int64_t received_micros_ = 0;
  EchoFilter echo_filter_;
  AnswerWatch answer_watch_;
  LineStatistics statistics_;
  // From the last request written to its answer.
  QElapsedTimer answer_clock_;
  BusAddress unit_address_{1};
  std::chrono::milliseconds answer_time_;
  int attempts_ = 1;
  bool leased_ = false;

  std::deque<Request> queue_;
  // The request that answers are matched to: the one on the line, or the
  // last one written while nothing newer went out, so that a late answer is
  // still taken. None after a broadcast or a restart.
  std::optional<Request> answerable_;
  // Its attempt just unanswered goes out again once the line is quiet.
  bool retry_due_ = false;
  bool writing_ = false;  // a request's frame is being written
  // What the line did since the last attempt was written, and the bytes it
  // brought (at most kHeardBytes of the latest), for frames of other units.
  LineAccount attempt_;
  Bytes heard_;
  // The reply Send is about to return: what it says is said once its caller
  // has connected to it.
  UnitReply* sending_ = nullptr;
  QTimer answer_timer_;  // running while a request has the line
  Guard guard_ = Guard::kNone;
  BusAddress guarded_address_{1};  // whose late answer the guard waits out
  std::chrono::milliseconds guard_quiet_{0};
  std::chrono::milliseconds guard_bound_{0};
  QElapsedTimer guard_clock_;  // since the guard began
  QTimer guard_timer_;         // until the line has been quiet long enough
};

}  // namespace kvx
