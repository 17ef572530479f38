#pragma once

#include <utility>

#include "registers/unit_request.h"
#include "session/answer_watch.h"
#include "session/guarded.h"

namespace kvx {

class Desktop;
class Session;
class UnitReply;

// What a group of the window may ask of the window around it. The main
// window is the host; a group never sees more of it than this.
class GroupHost {
 public:
  virtual ~GroupHost() = default;
  virtual Session& session() = 0;
  virtual Desktop& desktop() = 0;
  virtual ExceptionSink& failures() = 0;
  // Asks the unit the window talks to; what it answers is shown in every
  // group it concerns. The reply is the group's to follow further (a
  // refusal, say). Throws ComPortError as Session::Send does.
  virtual UnitReply* Send(const UnitRequest::Asked& asked, RequestKind kind = RequestKind::kCommand) = 0;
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
