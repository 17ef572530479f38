#include "cli/unit_link.h"

#include <QCoreApplication>
#include <utility>

#include "cli/port_hint.h"
#include "session/unit_reply.h"

namespace kvx {

CliFailure PortFailure(const QString& port_name, const QString& what) {
  return CliFailure(kExitPort, error_code::kPortFailed, port_name + ": " + what, port_name, {});
}

UnitLink::UnitLink(const UnitOptions& unit)
    : port_name_(unit.port), session_(opener_.Maker(), *this), model_(session_, *this) {
  session_.SetUnitAddress(BusAddress(unit.address));
  session_.SetAnswerTime(unit.timeout);
  session_.SetAttempts(kAttempts);
  connect(&session_, &Session::LineLost, this,
          [this](const QString& message) { Fail(PortFailure(port_name_, message)); });
  opener_.Open(session_, unit);
}

UnitLink::~UnitLink() {
  // The last frame written must reach the line before the session closes
  // the port.
  opener_.Drain(static_cast<int>(session_.timings().close_wait.count()));
}

void UnitLink::Request(const UnitRequest& request, std::function<void(const UnitAnswer&)> answered) {
  // A write the port refuses comes to HandleException from the session.
  Follow(session_.Send(request), std::move(answered));
}

void UnitLink::Follow(UnitReply* reply, std::function<void(const UnitAnswer&)> answered) {
  // The handler may ask again.
  connect(reply, &UnitReply::Answered, this, Guarded<const UnitAnswer&>(*this, std::move(answered)));
  connect(reply, &UnitReply::Refused, this, [this](uint8_t code) {
    Fail(
        CliFailure(kExitRefused, error_code::kRefused,
                   QCoreApplication::translate("kvxctl", "the unit refused the request: exception code %1").arg(code)));
  });
  connect(reply, &UnitReply::Unanswered, this, [this, address = reply->request().address()] {
    Fail(CliFailure(kExitNoAnswer, error_code::kNoAnswer,
                    QCoreApplication::translate("kvxctl", "no answer from the unit at address %1 on %2")
                        .arg(address.value())
                        .arg(port_name_)));
  });
}

void UnitLink::HandleException(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CliFailure& e) {
    Fail(e);
  } catch (const PortOpenError& e) {
    // A network port that would not connect, told as a port that would not
    // open at once is.
    Fail(PortOpenFailure(port_name_, e));
  } catch (const std::exception& e) {
    Fail(PortFailure(port_name_, QString::fromUtf8(e.what())));
  } catch (...) {
    Fail(PortFailure(port_name_, QCoreApplication::translate("kvxctl", "unknown failure")));
  }
}

void UnitLink::Fail(const CliFailure& failure) {
  // The first failure is the one to tell; what follows from it is not.
  if (failed_) return;
  failed_ = true;
  session_.StopAutoRead();
  emit Failed(failure);
}

}  // namespace kvx
