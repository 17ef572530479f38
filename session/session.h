#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "registers/bus_address.h"
#include "registers/unit_request.h"
#include "session/auto_reader.h"
#include "session/connection.h"
#include "session/exchange.h"
#include "session/port_maker.h"
#include "session/session_line.h"
#include "session/timings.h"
#include "session/traffic_line.h"
#include "session/unit_reply.h"

namespace kvx {

class ExceptionSink;
class LineLease;

// One unit on one port, the whole conversation: the line (SessionLine), the
// requests on it with their answers matched and timed (Exchange), and the
// automatic reading (AutoReader), each its own part; this holds them and
// says what happens by its signals. The window and kvxctl share it; it shows
// nothing itself. Every wait is a timer: nothing here blocks.
class Session : public Connection {
  Q_OBJECT

 public:
  // The session makes its port with make_port, once for each name it is
  // given. Failures of work that no caller waits on (a connect that fails,
  // a write the port refuses) go to failures.
  Session(PortMaker make_port, ExceptionSink& failures, const Timings& timings = {});
  ~Session() override;

  // The line.
  QString PortName() const override { return line_.PortName(); }
  // The port to use. While open it is switched at once: the old port
  // closes, then the new one opens; when it will not, the session is closed
  // and ComPortError is thrown, with no LineLost after it. A connect still
  // going on is cancelled: the session is closed.
  void SwitchPort(const QString& name) override { line_.SwitchPort(name); }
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
  // then is dropped, each told by a kNotSent traffic event). A connect still
  // going on is cancelled at once.
  void Close(std::optional<std::chrono::milliseconds> at_most = std::nullopt) override;
  ConnectionState State() const override { return line_.State(); }
  const LineStatistics& Statistics() const override { return exchange_.Statistics(); }
  // Every wait of the conversation: the updater and the scanner take theirs
  // from here too.
  const Timings& timings() const { return timings_; }

  // How requests are judged: the answer time and how often a request is
  // sent before it is given up (1: the window; kvxctl tries again).
  void SetAnswerTime(std::chrono::milliseconds time) { exchange_.SetAnswerTime(time); }
  void SetAttempts(int attempts) { exchange_.SetAttempts(attempts); }
  std::chrono::milliseconds AnswerTime() const { return exchange_.AnswerTime(); }
  int Attempts() const { return exchange_.Attempts(); }
  // The unit every request of the session's own goes to.
  BusAddress UnitAddress() const { return exchange_.UnitAddress(); }
  void SetUnitAddress(BusAddress address) { exchange_.SetUnitAddress(address); }

  // Writes the request once the line is free: at once when nothing is
  // waiting for an answer, else after the requests before it. A command
  // stops the automatic reading first; a request to the broadcast address
  // is a broadcast whatever its kind. Never throws: the reply says what
  // became of the request and ends once; a write the port refuses ends it
  // kLineLost with the port's message (error(), ErrorString()) and goes to
  // failures, and so does nothing else. While the line is leased, a request
  // ends at once kLineLost with ReplyError::kLineTaken.
  UnitReply* Send(const UnitRequest& request, const Judging& judging = {});
  bool Idle() const override { return exchange_.Idle(); }
  // The line for the firmware update alone until the lease goes: the
  // automatic reading stops. Throws std::logic_error while leased already.
  std::unique_ptr<LineLease> LeaseLine();

  // Automatic reading: seven registers from the display every
  // auto_read_period, skipped while another request has the line or the
  // line is leased. Each read's reply is handed on by AutoReadSent.
  void StartAutoRead() { auto_reader_.Start(); }
  // Reports AutoReadStopped when it was running.
  void StopAutoRead() { auto_reader_.Stop(); }
  bool AutoReading() const { return auto_reader_.Running(); }

 signals:
  // A request's answer came after its reply ended unanswered, before
  // anything newer went out: the reply stays ended. Never for a probe.
  void AnsweredLate(const kvx::UnitRequest& request, const kvx::UnitAnswer& answer);
  // An automatic read was given: its reply.
  void AutoReadSent(kvx::UnitReply* reply);
  // The line failed while open: the port is already closed. Once per loss.
  void LineLost(const QString& message);
  // Automatic reading ended: by a command, STOP, a lost line, a lease or on
  // request.
  void AutoReadStopped();
  // Another port was chosen while open: whatever is known of the unit came
  // from the port before.
  void PortSwitched();

 private:
  const Timings timings_;
  ExceptionSink& failures_;
  SessionLine line_;
  Exchange exchange_;
  AutoReader auto_reader_;
};

}  // namespace kvx
