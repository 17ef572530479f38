#include "cli/unit_link.h"

#include <QEventLoop>
#include <QTimer>
#include <optional>

#include "cli/cli_failure.h"
#include "connection/port_open_hint.h"
#include "link/answer_check.h"

namespace kvx {
namespace {

constexpr int kAttempts = 3;  // the request and two retries

}  // namespace

std::string PortOpenFailureText(const QString& port_name, const PortOpenError& error) {
  std::string text = port_name.toStdString() + ": " + error.what();
  const QString hint = PortOpenHint(port_name, error.error_number());
  if (!hint.isEmpty()) text += "\n" + hint.toStdString();
  return text;
}

UnitLink::UnitLink(const QString& port_name, uint8_t address, std::chrono::milliseconds timeout)
    : port_name_(port_name), timeout_(timeout), session_(port_, *this) {
  session_.SetSlaveAddress(address);
  QObject::connect(&session_, &Session::LineLost, &session_, [this](const QString& message) { lost_ = message; });
  port_.SetPortName(port_name);
  try {
    port_.Open();
  } catch (const PortOpenError& e) {
    throw CliFailure(kExitPort, PortOpenFailureText(port_name, e));
  }
}

UnitLink::~UnitLink() {
  port_.Drain(static_cast<int>(timeout_.count()));
  port_.Close();
}

void UnitLink::HandleException(std::exception_ptr failure) { receive_failure_ = failure; }

void UnitLink::ThrowIfLost() {
  if (receive_failure_) {
    try {
      std::rethrow_exception(receive_failure_);
    } catch (const std::exception& e) {
      throw CliFailure(kExitPort, port_name_.toStdString() + ": " + e.what());
    }
  }
  if (!lost_.isEmpty()) throw CliFailure(kExitPort, lost_.toStdString());
}

void UnitLink::Send(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload) {
  try {
    session_.SendRequest(function_code, register_address, payload);
  } catch (const ComPortError& e) {
    throw CliFailure(kExitPort, port_name_.toStdString() + ": " + e.what());
  }
  ThrowIfLost();
}

void UnitLink::SendFrame(std::span<const uint8_t> frame) {
  try {
    session_.SendFrame(frame);
  } catch (const ComPortError& e) {
    throw CliFailure(kExitPort, port_name_.toStdString() + ": " + e.what());
  }
}

Response UnitLink::Request(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::optional<Response> answer;
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&session_, &Session::LineLost, &loop, &QEventLoop::quit);
    QObject::connect(&session_, &Session::Answered, &loop,
                     [&](uint8_t code, const Bytes& data, const LatestRequest&) {
                       const Response response{code, data};
                       // An answer that does not fit is a stray one: keep waiting.
                       if (CheckAnswer(function_code, register_address, payload, response).kind ==
                           AnswerCheck::Kind::kMismatch) {
                         return;
                       }
                       answer = response;
                       loop.quit();
                     });
    timeout.start(timeout_);
    Send(function_code, register_address, payload);
    if (!answer) loop.exec();
    ThrowIfLost();
    if (!answer) continue;
    const AnswerCheck check = CheckAnswer(function_code, register_address, payload, *answer);
    if (check.kind == AnswerCheck::Kind::kRefusal) {
      throw CliFailure(kExitRefused, "the unit refused the request: exception code " +
                                         std::to_string(check.exception_code));
    }
    return *answer;
  }
  throw CliFailure(kExitNoAnswer, "no answer from the unit at address " +
                                      std::to_string(session_.SlaveAddress()) + " on " + port_name_.toStdString());
}

void UnitLink::Pause(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
  ThrowIfLost();
}

}  // namespace kvx
