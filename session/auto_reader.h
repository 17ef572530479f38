#pragma once

#include <QObject>
#include <QTimer>

#include "session/timings.h"

namespace kvx {

class Exchange;
class SessionLine;
class UnitReply;

// Automatic reading: seven registers from the display every
// auto_read_period, sent through the exchange. A turn that comes while
// another request has the line, or while the line is leased, is skipped,
// not queued.
class AutoReader : public QObject {
  Q_OBJECT

 public:
  AutoReader(const SessionLine& line, Exchange& exchange, const Timings& timings);

  void Start();
  // Says Stopped when it was running.
  void Stop();
  bool Running() const { return timer_.isActive(); }

 signals:
  // A read was given: its reply.
  void Sent(kvx::UnitReply* reply);
  void Stopped();

 private:
  void Tick();

  const SessionLine& line_;
  Exchange& exchange_;
  QTimer timer_;
};

}  // namespace kvx
