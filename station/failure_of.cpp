#include "station/failure_of.h"

#include <QCoreApplication>
#include <variant>

#include "session/com_port.h"
#include "session/unit_reply.h"
#include "station/port_hint.h"

namespace kvx {

StationFailure PortFailure(const QString& port_name, const QString& what) {
  if (port_name.isEmpty()) return StationFailure(StationExit::kPortFailed, error_code::kPortFailed, what);
  return StationFailure(StationExit::kPortFailed, error_code::kPortFailed, port_name + ": " + what, port_name, {});
}

StationFailure FailureOf(std::exception_ptr thrown, const QString& port_name) {
  try {
    std::rethrow_exception(thrown);
  } catch (const StationFailure& e) {
    return e;
  } catch (const PortOpenError& e) {
    // A network port that would not connect is told as a port that would
    // not open at once.
    return PortOpenFailure(port_name, e);
  } catch (const std::exception& e) {
    return PortFailure(port_name, QString::fromUtf8(e.what()));
  } catch (...) {
    return PortFailure(port_name, QCoreApplication::translate("station", "unknown failure"));
  }
}

StationFailure FailureOf(const UnitReply& reply, const QString& port_name) {
  if (const auto* refused = std::get_if<Refused>(&reply.answer())) {
    return StationFailure(StationExit::kUnitFailed, error_code::kRefused,
                          QCoreApplication::translate("station", "the unit refused the request: exception code %1")
                              .arg(refused->exception_code));
  }
  return StationFailure(StationExit::kNoAnswer, error_code::kNoAnswer,
                        QCoreApplication::translate("station", "no answer from the unit at address %1 on %2")
                            .arg(reply.request().address().value())
                            .arg(port_name));
}

}  // namespace kvx
