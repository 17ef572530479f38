#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "link/bytes.h"
#include "link/echo_filter.h"
#include "link/response_receiver.h"
#include "registers/unit_request.h"
#include "session/answer_watch.h"
#include "session/connection.h"
#include "session/port_maker.h"
#include "session/timings.h"
#include "session/unit_reply.h"

namespace kvx {

class ExceptionSink;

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

// One unit on one port, the whole conversation: opening and closing the
// line, one request on it at a time with its answer matched and timed, the
// automatic reading, and every byte reported. The window and kvxctl share it;
// it shows nothing itself. Every wait is a timer: nothing here blocks.
class Session : public Connection {
  Q_OBJECT

 public:
  // The session makes its port with make_port, once for each name it is
  // given. Failures of work that no caller waits on (a queued request that
  // cannot be written, a read that fails) go to failures.
  Session(PortMaker make_port, ExceptionSink& failures, const Timings& timings = {});
  ~Session() override;

  // The line.
  QString PortName() const override;
  // The port to use. While open it is switched at once: the old port
  // closes, then the new one opens; when it will not, the session is closed
  // and ComPortError is thrown, with no LineLost after it. A connect still
  // going on is cancelled: the session is closed.
  void SwitchPort(const QString& name) override;
  // START: opens the port (throws ComPortError, PortOpenError), or takes it
  // back from a close still waiting. The unit counts as answering. A
  // network port is opening when this returns: requests given meanwhile wait
  // for the line, and a connect that fails or outlasts connect_timeout goes
  // to failures (PortOpenError, ComPortError) and leaves the session closed.
  void Open() override;
  // STOP: automatic reading ends now; the port closes once close_wait has
  // passed and every request given before has gone out and had its answer
  // time, so that no click is lost. Their answers are still taken. With
  // at_most, the port closes no later than that (what has not gone out by
  // then is dropped, each told by NotSent). A connect still going on is
  // cancelled at once.
  void Close(std::optional<std::chrono::milliseconds> at_most = std::nullopt) override;
  ConnectionState State() const override { return state_; }
  void FollowTraffic(QObject* context, const std::function<void(const TrafficEvent&)>& take) override;
  // Every wait of the conversation: the updater and the scanner take theirs
  // from here too.
  const Timings& timings() const { return timings_; }

  // How requests are judged: the answer time and how often a request is
  // sent before it is given up (1: the window; kvxctl tries again).
  void SetAnswerTime(std::chrono::milliseconds time) { answer_time_ = time; }
  void SetAttempts(int attempts) { attempts_ = attempts < 1 ? 1 : attempts; }
  std::chrono::milliseconds AnswerTime() const { return answer_time_; }
  int Attempts() const { return attempts_; }
  // The slave every request goes to.
  uint8_t SlaveAddress() const { return slave_address_; }
  void SetSlaveAddress(uint8_t address) { slave_address_ = address; }

  // Writes the request once the line is free: at once when nothing is
  // waiting for an answer, else after the requests before it. A command
  // stops the automatic reading first; a request to the broadcast address
  // is a broadcast whatever its kind. The reply says what became of it.
  // Throws ComPortError when it is written at once and the port refuses it
  // (then there is no reply); a request written later reports that to
  // failures and its reply ends as kLineLost.
  UnitReply* Send(const UnitRequest& request, const Judging& judging = {});
  // A frame of another protocol (the bootloader's), written at once as it
  // stands. Its caller owns the line meanwhile.
  void SendFrame(std::span<const uint8_t> frame);
  // No request on the line and none waiting for it.
  bool Idle() const;

  // Automatic reading: seven registers from the display every
  // auto_read_period, skipped while another request has the line. Each
  // read's reply is handed on by AutoReadSent.
  void StartAutoRead();
  // Reports AutoReadStopped when it was running.
  void StopAutoRead();
  bool AutoReading() const { return auto_read_timer_.isActive(); }

 signals:
  // Every frame written.
  void FrameSent(const kvx::Bytes& frame);
  // Each receive event's bytes as they came (the bootloader's "!"), the
  // line's echo of the frame written taken off.
  void ChunkReceived(const kvx::Bytes& chunk);
  // An adapter that hears its own transmission gave back the frame written.
  void EchoReceived(const kvx::Bytes& echo);
  // After each receive event: everything held for the answer being collected.
  void BytesReceived(const kvx::Bytes& held);
  // A request got no answer in time; given_up when it is not sent again.
  void Unanswered(const kvx::Bytes& request, bool given_up);
  // An answer or a refusal was taken, after its reply said so.
  void AnswerTaken();
  // The unit refused a request with this exception code.
  void RequestRefused(const kvx::Bytes& request, uint8_t exception_code);
  // An automatic read was given: its reply.
  void AutoReadSent(kvx::UnitReply* reply);
  // The line failed while open: the port is already closed. Once per loss.
  void LineLost(const QString& message);
  // A request given that never went out (the line was lost, or another port
  // was chosen, first): one for each, before LineLost.
  void NotSent(const kvx::Bytes& request);
  // Automatic reading ended: by a command, STOP, a lost line or on request.
  void AutoReadStopped();
  // Another port was chosen while open: whatever is known of the unit came
  // from the port before.
  void PortSwitched();

 private:
  struct Request {
    UnitRequest request;
    Bytes frame;
    RequestKind kind;
    std::chrono::milliseconds answer_time;
    int attempts;
    UnitReply* reply;
  };

  void SendQueued();
  void Write(const Request& request);
  void Forget(UnitReply* reply);
  void Tell(UnitReply* reply, const std::function<void()>& tell);
  void UsePort(const QString& name);
  bool PortOpen() const;
  void WriteToPort(std::span<const uint8_t> bytes);
  void Receive(const QByteArray& received);
  void Take(const Bytes& chunk);
  void TakeAnswers();
  void AnswerTimeUp();
  void AutoReadTick();
  void CloseNow();
  void CloseWhenDone();
  void PortOpened();
  void OpenFailed(const std::exception_ptr& failure);
  void SetState(ConnectionState state);
  void LoseLine(const QString& message);
  void DropRequests();
  void Report(const AnswerWatch::Finding& finding);

  PortMaker make_port_;
  QString port_name_;
  std::unique_ptr<ComPort> port_;  // made for port_name_; none before a name or an Open
  ExceptionSink& failures_;
  const Timings timings_;
  ConnectionState state_ = ConnectionState::kClosed;
  ResponseReceiver receiver_;
  EchoFilter echo_filter_;
  AnswerWatch answer_watch_;
  uint8_t slave_address_ = 1;
  std::chrono::milliseconds answer_time_;
  int attempts_ = 1;

  std::deque<Request> queue_;
  // The request that answers are matched to: the one on the line, or the
  // last one written while nothing newer went out, so that a late answer is
  // still taken. None after a broadcast or a restart.
  std::optional<Request> answerable_;
  bool answerable_given_up_ = false;
  // The reply Send is about to return.
  UnitReply* sending_ = nullptr;
  int attempts_left_ = 0;

  QTimer answer_timer_;       // running while a request has the line
  QTimer close_timer_;        // the least close wait
  QTimer close_bound_timer_;  // the most, when Close was given one
  QTimer connect_timer_;      // running while the port connects
  QTimer auto_read_timer_;
};

}  // namespace kvx
