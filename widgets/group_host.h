#pragma once

#include <utility>

#include "connection/guarded.h"

class QTimer;

namespace kvx {

class Desktop;
class Session;

// What a group of the window may ask of the window around it. The main
// window is the host; a group never sees more of it than this.
class GroupHost {
 public:
  virtual ~GroupHost() = default;
  virtual Session& session() = 0;
  virtual Desktop& desktop() = 0;
  virtual ExceptionSink& failures() = 0;
  // The window's 100 ms timer: the automatic reading and the firmware
  // transfer count its ticks.
  virtual QTimer& timer() = 0;
  // No automatic reads may go out while another request does.
  virtual void StopAutoRead() = 0;
  // What STOP does: the status first, then the disconnected state with its
  // one-second wait before the port closes.
  virtual void Disconnect() = 0;
};

// A handler of a group, connected through the one exception wrapper.
template <typename... Args, typename Handler>
auto Guard(GroupHost& host, Handler handler) {
  return Guarded<Args...>(host.failures(), std::move(handler));
}

}  // namespace kvx
