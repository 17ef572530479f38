#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

#include "session/traffic_line.h"

namespace kvx {

// Where the line stands: opening is a network port's connect in the
// background; closing is STOP's wait, when answers on their way are still
// taken but nothing new is asked.
enum class ConnectionState { kClosed, kOpening, kOpen, kClosing };

// The line to the unit as the window's groups see it: which port, whether
// it is open, START and STOP, and its traffic. What is asked of the unit
// goes through the unit model, never through here. The session is one.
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
  // Hands every traffic event of the line to take, stamped with the time it
  // came, for as long as context lives.
  virtual void FollowTraffic(QObject* context, const std::function<void(const TrafficEvent&)>& take) = 0;

 signals:
  // The line opened, began its close wait or closed.
  void StateChanged(kvx::ConnectionState state);
  // The unit stopped answering (true) or answers again (false).
  void SilenceChanged(bool silent);
};

}  // namespace kvx
