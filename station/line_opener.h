#pragma once

#include <QPointer>
#include <optional>

#include "session/com_port.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "station/unit_options.h"

namespace kvx {

// How every conversation with a unit opens its line, kvxctl's commands and
// the station's ports among them: the port the name stands for, a port that will not open reported
// with its hint, and for kvxctl's --verbose whether the driver hands on received
// bytes at once; with --trace, the session's traffic is written to the
// trace from the start. The session is made with Maker().
class LineOpener {
 public:
  PortMaker Maker();
  // Opens unit.port in session; PortOpenError when it will not.
  void Open(Session& session, const UnitOptions& unit);
  // Waits until the last frame written has left for the line, at most
  // timeout_ms: the program ends right after it.
  void Drain(int timeout_ms);

 private:
  QPointer<ComPort> port_;  // the last port made
  std::optional<bool> low_latency_granted_;
};

}  // namespace kvx
