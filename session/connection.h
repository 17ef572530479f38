#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <optional>

#include "session/connection_state.h"
#include "session/line_statistics.h"
#include "session/traffic_line.h"

namespace kvx {

// The line to the unit as the window's groups see it: which port, whether
// it is open or busy, START and STOP, and its traffic. What is asked of the
// unit goes through the unit model, never through here. The session is one.
class Connection : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QString PortName() const = 0;
  // The port to use; while open it is switched at once.
  virtual void SwitchPort(const QString& name) = 0;
  // START.
  virtual void Open() = 0;
  // STOP: the port closes once what was given before has gone out, and no
  // later than at_most when given.
  virtual void Close(std::optional<std::chrono::milliseconds> at_most) = 0;
  virtual ConnectionState State() const = 0;
  // Open, and no close waiting.
  bool IsOpen() const { return State() == ConnectionState::kOpen; }
  // No request on the line and none waiting for it.
  virtual bool Idle() const = 0;
  // What the line did since the connection began.
  virtual const LineStatistics& Statistics() const = 0;

 signals:
  // The line opened, began its close wait or closed.
  void StateChanged(kvx::ConnectionState state);
  // The unit stopped answering (true) or answers again (false).
  void SilenceChanged(bool silent);
  // Every event of the line, as a traffic line shows it: a frame written,
  // the receive buffer after each receive event, the adapter's echo, a
  // request unanswered (each attempt), refused, or never sent (one for each,
  // before the line is lost).
  void Traffic(const kvx::TrafficEvent& event);
  // The same traffic cut into frames for a capture: each frame written, and
  // each answer once it came whole, the echo left out.
  void Frame(const kvx::LineFrame& frame);
};

}  // namespace kvx
