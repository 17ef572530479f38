#include "station/unit_link.h"

#include <utility>

#include "session/unit_reply.h"
#include "station/failure_of.h"

namespace kvx {

UnitLink::UnitLink(const UnitOptions& unit)
    : port_name_(unit.port), session_(opener_.Maker(), *this, unit.timings), model_(session_, *this) {
  session_.SetUnitAddress(BusAddress(unit.address));
  session_.SetAnswerTime(unit.timeout);
  session_.SetAttempts(kAttempts);
  // One request per command: a unit moved to another address is not read.
  model_.ReadAfterAddressChange(false);
  connect(&session_, &Session::LineLost, this,
          [this](const QString& message) { Fail(PortFailure(port_name_, message)); });
  opener_.Open(session_, unit);
}

UnitLink::~UnitLink() {
  // The last frame written must reach the line before the session closes
  // the port.
  opener_.Drain(static_cast<int>(session_.timings().close_wait.count()));
}

void UnitLink::Follow(UnitReply* reply, std::function<void(const UnitAnswer&)> answered) {
  // The handler may ask again. A lost line is told by the session.
  connect(reply, &UnitReply::Finished, this,
          Guarded<ReplyEnd>(*this, [this, reply, answered = std::move(answered)](ReplyEnd end) {
            if (end == ReplyEnd::kAnswered) {
              answered(reply->answer());
            } else if (end != ReplyEnd::kLineLost) {
              Fail(FailureOf(*reply, port_name_));
            }
          }));
}

void UnitLink::HandleException(std::exception_ptr failure) { Fail(FailureOf(failure, port_name_)); }

void UnitLink::Fail(const StationFailure& failure) {
  // The first failure is the one to tell; what follows from it is not.
  if (failed_) return;
  failed_ = true;
  session_.StopAutoRead();
  emit Failed(failure);
}

}  // namespace kvx
