/*
 * Turns the ways a piece of work can fail into one StationFailure with an exit code, a stable
 * error code and a message. Exceptions are sorted by type, and replies by whether the unit refused
 * or stayed unanswered. For unanswered requests, the message, the cause and the counts are derived
 * from the same LineAccount, so they agree with each other.
 */
#include "station/failure_of.h"

#include <QCoreApplication>
#include <variant>

#include "session/com_port.h"
#include "session/line_account_text.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "station/port_hint.h"

namespace kvx {

// With a port the message reads "name: what" and port() is set; with an empty name neither is,
// which avoids a message starting with a bare colon.
StationFailure PortFailure(const QString& port_name, const QString& what) {
  if (port_name.isEmpty()) return StationFailure(StationExit::kPortFailed, error_code::kPortFailed, what);
  return StationFailure(StationExit::kPortFailed, error_code::kPortFailed, port_name + ": " + what, port_name, {});
}

// thrown must not be null, since rethrowing a null exception_ptr is undefined. FailureFrom checks
// this before it calls.
StationFailure FailureOf(std::exception_ptr thrown, const QString& port_name) {
  // The order of the handlers matters: StationFailure derives from std::runtime_error, so the
  // std::exception handler placed first would catch it and replace its code with kPortFailed.
  try {
    std::rethrow_exception(thrown);
  } catch (const StationFailure& e) {
    // The copy keeps the cause and counts already set.
    return e;
  } catch (const PortOpenError& e) {
    // A network port that would not connect is told as a port that would
    // not open at once.
    return PortOpenFailure(port_name, e);
  } catch (const std::exception& e) {
    return PortFailure(port_name, QString::fromUtf8(e.what()));
  } catch (...) {
    // Catches thrown values that are no std::exception, which have no text to show.
    return PortFailure(port_name, QCoreApplication::translate("station", "unknown failure"));
  }
}

// Call it only for a reply that ended without its answer: whatever is not Refused is told as
// unanswered.
StationFailure FailureOf(const UnitReply& reply, const QString& port_name) {
  if (const auto* refused = std::get_if<Refused>(&reply.answer())) {
    return StationFailure(StationExit::kUnitFailed, error_code::kRefused,
                          QCoreApplication::translate("station", "the unit refused the request: exception code %1")
                              .arg(refused->exception_code));
  }
  return UnansweredFailure(reply.account(), reply.request().address(), port_name);
}

namespace {

// Where kvxctl and the station are given the unit's address.
const QString kAddressOption = QStringLiteral("--address");

}  // namespace

// The port name appears in the message only; port() stays empty.
StationFailure UnansweredFailure(const LineAccount& account, BusAddress asked, const QString& port_name) {
  StationFailure failure(StationExit::kNoAnswer, error_code::kNoAnswer,
                         port_name + QStringLiteral(": ") + UnansweredText(account, asked, kAddressOption));
  failure.SetCause(QString::fromLatin1(CauseCode(CauseOf(account))), AccountCounts(account));
  return failure;
}

QJsonObject AccountCounts(const LineAccount& account) {
  // "mismatch" adds two counters: 2 mismatches and 1 answer with another function are reported as
  // 3.
  QJsonObject counts{
      {"attempts", static_cast<qint64>(account.written)},
      {"silent", static_cast<qint64>(account.silent)},
      {"echo_only", static_cast<qint64>(account.echo_only)},
      {"cut_short", static_cast<qint64>(account.cut_short)},
      {"echoes", static_cast<qint64>(account.echoes)},
      {"bytes", static_cast<qint64>(account.bytes)},
      {"bad_crc", static_cast<qint64>(account.bad_crc)},
      {"other_address", static_cast<qint64>(account.other_address)},
      {"mismatch", static_cast<qint64>(account.mismatch + account.other_function)},
      {"late", static_cast<qint64>(account.late)},
  };
  // These two keys are left out when their count is 0, so a reader must test for them.
  if (account.other_address > 0) counts.insert("answered_from", account.other_address_seen);
  if (account.cut_short > 0) counts.insert("held", static_cast<qint64>(account.held));
  return counts;
}

StationFailure WithLastCause(const StationFailure& failure, const Session& session) {
  const std::optional<LineStatistics::Unanswered>& last = session.Statistics().last_unanswered();
  if (!last) return failure;
  // A Failure's message cannot be changed once built, so a new one is made with the old code,
  // error, port and hint. Any cause the old failure had is replaced by the one from the session.
  StationFailure told(
      failure.code(), failure.error(),
      failure.message() + QStringLiteral(": ") + UnansweredText(last->account, last->asked, kAddressOption),
      failure.port(), failure.hint());
  told.SetCause(QString::fromLatin1(CauseCode(CauseOf(last->account))), AccountCounts(last->account));
  return told;
}

}  // namespace kvx
