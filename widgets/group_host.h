#pragma once

#include <utility>

#include "session/guarded.h"

namespace kvx {

class Desktop;
class Session;
class UnitModel;

// What a group of the window may ask of the window around it. The main
// window is the host; a group never sees more of it than this.
class GroupHost {
 public:
  virtual ~GroupHost() = default;
  virtual Session& session() = 0;
  // What is known of the unit: the groups show it and send their requests
  // through it.
  virtual UnitModel& model() = 0;
  virtual Desktop& desktop() = 0;
  virtual ExceptionSink& failures() = 0;
  // What STOP does: the status first, then the disconnected state; the
  // port closes a second later.
  virtual void Disconnect() = 0;
};

// A handler of a group, connected through the one exception wrapper.
template <typename... Args, typename Handler>
auto Guard(GroupHost& host, Handler handler) {
  return Guarded<Args...>(host.failures(), std::move(handler));
}

}  // namespace kvx
