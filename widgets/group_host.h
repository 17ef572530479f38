#pragma once

#include <memory>
#include <utility>

#include "session/guarded.h"

namespace kvx {

class Connection;
class Desktop;
class FirmwareUpdater;
class UnitModel;
class UnitScanner;

// What a group of the window may ask of the window around it. The main
// window is the host; a group never sees more of it than this.
class GroupHost {
 public:
  virtual ~GroupHost() = default;
  // What is known of the unit: the groups show it and ask the unit through
  // its verbs.
  virtual UnitModel& model() = 0;
  // The line: its port, its state, START and STOP, its traffic.
  virtual Connection& connection() = 0;
  // A search for units on the line, and a firmware update over it: each
  // needs the line to itself, so the host makes them.
  virtual std::unique_ptr<UnitScanner> MakeScanner() = 0;
  virtual std::unique_ptr<FirmwareUpdater> MakeFirmwareUpdater() = 0;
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
