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

// Whatever ends a command badly, told as kvxctl tells a failure: its exit
// code, its stable code and its message. The one place that knows which
// exception or which end of a request stands for which exit code.

// A port that failed under the command (exit 4); what is mostly the
// system's own words. Without a port, what alone.
CliFailure PortFailure(const QString& port_name, const QString& what);

// What was thrown, on the port named (empty when no port is concerned): a
// CliFailure as it is; a port that would not open, with the hint; any other
// failure as the port's (exit 4).
CliFailure FailureOf(std::exception_ptr thrown, const QString& port_name);

// A request that ended without its answer: refused (exit 1), or unanswered
// after its attempts (exit 3), with why. A lost line is told by the session,
// with the system's words.
CliFailure FailureOf(const UnitReply& reply, const QString& port_name);

// A request to the unit at asked left unanswered (exit 3): why, from what the
// line did while it waited, and the counts. Whatever the cause the code is
// the same: in each the unit's answer never came, and a script tells the
// causes apart by "cause".
CliFailure UnansweredFailure(const LineAccount& account, BusAddress asked, const QString& port_name);

// What the line did, as kvxctl's JSON gives it beside the cause.
QJsonObject AccountCounts(const LineAccount& account);

// A failure told in other words ("did not come back") with why the unit
// did not answer: the cause the last request the session left unanswered
// showed, after the message. As it is when every request was answered.
CliFailure WithLastCause(const CliFailure& failure, const Session& session);

// Runs work; none when it returns, else what it threw, as FailureOf tells
// it.
template <typename Work>
std::optional<CliFailure> FailureFrom(const QString& port_name, Work&& work) {
  try {
    std::forward<Work>(work)();
    return std::nullopt;
  } catch (...) {
    return FailureOf(std::current_exception(), port_name);
  }
}

}  // namespace kvx
