#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "session/connection_state.h"
#include "session/port_maker.h"
#include "session/timings.h"

namespace kvx {

class ComPort;
class ExceptionSink;

// The line to the unit: its port, opening and closing it with the close
// waits, switching to another port, a network port's connect in the
// background, and a lost line. It knows nothing of requests: it asks
// answer_due whether a close must still wait for an answer, and says by its
// signals when whatever waits for the line must be dropped.
class SessionLine : public QObject {
  Q_OBJECT

 public:
  // The port is made with make_port, once for each name. A connect that
  // fails goes to failures.
  SessionLine(PortMaker make_port, ExceptionSink& failures, const Timings& timings, std::function<bool()> answer_due);
  ~SessionLine() override;

  QString PortName() const { return port_name_; }
  ConnectionState State() const { return state_; }
  // The port itself is open (during the close wait too).
  bool PortOpen() const;
  // As Session::SwitchPort, Session::Open and Session::Close.
  void SwitchPort(const QString& name);
  void Open();
  void Close(std::optional<std::chrono::milliseconds> at_most);
  // Throws ComPortError when there is no port or it refuses the bytes.
  void Write(std::span<const uint8_t> bytes);
  // The answer due has come or its time is up: a close waiting for it may
  // happen now.
  void CloseWhenDone();

 signals:
  void StateChanged(kvx::ConnectionState state);
  // What the port received, in order.
  void Received(const QByteArray& bytes);
  // A new connection begins: nothing heard before belongs to it.
  void Fresh();
  // The line closes now: whatever waits for it ends, before StateChanged.
  void ClosingNow();
  // Another port is taken: nothing said on the old one can be answered.
  void PortChanging();
  // Another port was chosen while open.
  void PortSwitched();
  // A network port finished connecting: the line is open.
  void Connected();
  // The line failed while open; it is closed already.
  void Lost(const QString& message);

 private:
  void UsePort(const QString& name);
  void StartConnecting();
  void CloseNow();
  void PortOpened();
  void OpenFailed(const std::exception_ptr& failure);
  void SetState(ConnectionState state);
  void LoseLine(const QString& message);

  PortMaker make_port_;
  ExceptionSink& failures_;
  std::function<bool()> answer_due_;
  QString port_name_;
  std::unique_ptr<ComPort> port_;  // made for port_name_; none before a name or an Open
  ConnectionState state_ = ConnectionState::kClosed;
  QTimer close_timer_;        // the least close wait
  QTimer close_bound_timer_;  // the most, when Close was given one
  QTimer connect_timer_;      // running while the port connects
};

}  // namespace kvx
