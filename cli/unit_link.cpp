#include "cli/unit_link.h"

#include <QCoreApplication>
#include <utility>

#include "link/function_codes.h"

namespace kvx {

CliFailure PortFailure(const QString& port_name, const QString& what) {
  return CliFailure(kExitPort, error_code::kPortFailed, port_name + ": " + what);
}

UnitLink::UnitLink(const UnitOptions& unit) : port_name_(unit.port), session_(opener_.Maker(), *this) {
  session_.SetSlaveAddress(unit.address);
  session_.SetAnswerTime(unit.timeout);
  session_.SetAttempts(kAttempts);
  connect(&session_, &Session::LineLost, this,
          [this](const QString& message) { Fail(CliFailure(kExitPort, error_code::kPortFailed, message)); });
  connect(&session_, &Session::Unanswered, this, [this](const Bytes&, bool given_up) {
    if (!given_up) return;
    Fail(CliFailure(kExitNoAnswer, error_code::kNoAnswer,
                    QCoreApplication::translate("kvxctl", "no answer from the unit at address %1 on %2")
                        .arg(session_.SlaveAddress())
                        .arg(port_name_)));
  });
  connect(&session_, &Session::Answered, this,
          Guarded<uint8_t, const Bytes&, const LatestRequest&>(
              *this, [this](uint8_t function_code, const Bytes& data, const LatestRequest&) {
                TakeAnswer(function_code, data);
              }));
  opener_.Open(session_, unit);
}

UnitLink::~UnitLink() {
  // The last frame written must reach the line before the session closes
  // the port.
  opener_.Drain(static_cast<int>(session_.timings().close_wait.count()));
}

void UnitLink::Request(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload,
                       std::function<void(const Response&)> answered) {
  answered_ = std::move(answered);
  try {
    session_.SendRequest(function_code, register_address, payload);
  } catch (const ComPortError& e) {
    throw PortFailure(port_name_, QString::fromUtf8(e.what()));
  }
}

void UnitLink::TakeAnswer(uint8_t function_code, const Bytes& data) {
  if ((function_code & kExceptionBit) != 0) {
    const int code = data.empty() ? 0 : data[0];
    throw CliFailure(
        kExitRefused, error_code::kRefused,
        QCoreApplication::translate("kvxctl", "the unit refused the request: exception code %1").arg(code));
  }
  if (!answered_) return;
  // Taken once: the handler may ask again.
  const auto answered = std::exchange(answered_, nullptr);
  answered(Response{function_code, data});
}

void UnitLink::HandleException(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const CliFailure& e) {
    Fail(e);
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
