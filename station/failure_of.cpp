/*
 * Sorts whatever ended a command into one CliFailure, from an exception or from a request that
 * ended without its answer. Exceptions of no known kind go through PortFailure, so they end with
 * exit 4.
 */
#include "station/failure_of.h"

#include <QCoreApplication>
#include <variant>

#include "session/com_port.h"
#include "session/unit_reply.h"
#include "station/port_hint.h"

namespace kvx {

CliFailure PortFailure(const QString& port_name, const QString& what) {
  if (port_name.isEmpty()) return CliFailure(kExitPort, error_code::kPortFailed, what);
  return CliFailure(kExitPort, error_code::kPortFailed, port_name + ": " + what, port_name, {});
}

CliFailure FailureOf(std::exception_ptr thrown, const QString& port_name) {
  try {
    // CliFailure is a std::exception too, so its handler must stand before the general one, or its
    // own exit code would become 4.
    std::rethrow_exception(thrown);
  } catch (const CliFailure& e) {
    return e;
  } catch (const PortOpenError& e) {
    // A network port that would not connect is told as a port that would
    // not open at once.
    return PortOpenFailure(port_name, e);
  } catch (const std::exception& e) {
    return PortFailure(port_name, QString::fromUtf8(e.what()));
  } catch (...) {
    return PortFailure(port_name, QCoreApplication::translate("kvxctl", "unknown failure"));
  }
}

CliFailure FailureOf(const UnitReply& reply, const QString& port_name) {
  if (const auto* refused = std::get_if<Refused>(&reply.answer())) {
    return CliFailure(kExitRefused, error_code::kRefused,
                      QCoreApplication::translate("kvxctl", "the unit refused the request: exception code %1")
                          .arg(refused->exception_code));
  }
  // Any answer other than Refused is told as no answer, so a reply that succeeded must not be
  // passed in.
  return CliFailure(kExitNoAnswer, error_code::kNoAnswer,
                    QCoreApplication::translate("kvxctl", "no answer from the unit at address %1 on %2")
                        .arg(reply.request().address().value())
                        .arg(port_name));
}

}  // namespace kvx
