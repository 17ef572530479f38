#pragma once

#include <memory>
#include <utility>

#include "session/guarded.h"

namespace kvx {

class Connection;
class Desktop;
class FirmwareUpdater;
class UnitModel;
class UnitPresence;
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
  // A search for units on the line, a firmware update over it, and a watch
  // for the unit coming back after one: each needs the session, so the host
  // makes them.
  virtual std::unique_ptr<UnitScanner> MakeScanner() = 0;
  virtual std::unique_ptr<FirmwareUpdater> MakeFirmwareUpdater() = 0;
  virtual std::unique_ptr<UnitPresence> MakePresence() = 0;
  virtual Desktop& desktop() = 0;
  virtual ExceptionSink& failures() = 0;
  // What STOP does: the status first, then the disconnected state; the
  // port closes a second later.
  virtual void Disconnect() = 0;
  // What START does to the line, without its reads, for a group that reads
  // the unit its own way: the port chosen opens again. Nothing opens once
  // the window is closing.
  virtual void Reconnect() = 0;
  // While a teller is set, every failure goes to it instead of the window's
  // boxes: a firmware update that fails tells them in its one box. nullptr
  // gives them back to the window.
  virtual void RouteFailures(ExceptionSink* teller) = 0;
};

// A handler of a group, connected through the one exception wrapper.
template <typename... Args, typename Handler>
auto Guard(GroupHost& host, Handler handler) {
  return Guarded<Args...>(host.failures(), std::move(handler));
}

}  // namespace kvx
