#pragma once

#include <QJsonObject>
#include <QString>
#include <exception>
#include <optional>

#include "registers/bus_address.h"
#include "session/line_account.h"
#include "station/failure.h"

namespace kvx {

class Session;
class UnitReply;

// Whatever ends the station's work badly, told as a StationFailure: how it
// ends, its stable code and its message. The one place that knows which
// exception or which end of a request stands for which end.

// A port that failed under the work (kPortFailed); what is mostly the
// system's own words. Without a port, what alone.
StationFailure PortFailure(const QString& port_name, const QString& what);

// What was thrown, on the port named (empty when no port is concerned): a
// StationFailure as it is; a port that would not open, with the hint; any
// other failure as the port's (kPortFailed).
StationFailure FailureOf(std::exception_ptr thrown, const QString& port_name);

// A request that ended without its answer: refused (kUnitFailed), or
// unanswered after its attempts (kNoAnswer), with why. A lost line is told
// by the session, with the system's words.
StationFailure FailureOf(const UnitReply& reply, const QString& port_name);

// A request to the unit at asked left unanswered (kNoAnswer): why, from what
// the line did while it waited, and the counts. Whatever the cause the code
// is the same: in each the unit's answer never came, and a script tells the
// causes apart by "cause".
StationFailure UnansweredFailure(const LineAccount& account, BusAddress asked, const QString& port_name);

// What the line did, as a report line and kvxctl's JSON give it beside the
// cause.
QJsonObject AccountCounts(const LineAccount& account);

// A failure told in other words ("did not come back") with why the unit
// did not answer: the cause the last request the session left unanswered
// showed, after the message. As it is when every request was answered.
StationFailure WithLastCause(const StationFailure& failure, const Session& session);

// Runs work; what it threw, none when it returned.
template <typename Work>
std::exception_ptr ThrownBy(Work&& work) {
  try {
    std::forward<Work>(work)();
    return nullptr;
  } catch (...) {
    return std::current_exception();
  }
}

// Runs work; none when it returns, else what it threw, as FailureOf tells
// it.
template <typename Work>
std::optional<StationFailure> FailureFrom(const QString& port_name, Work&& work) {
  if (const std::exception_ptr thrown = ThrownBy(std::forward<Work>(work))) return FailureOf(thrown, port_name);
  return std::nullopt;
}

}  // namespace kvx
