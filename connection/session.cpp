#include "connection/session.h"

#include <QCoreApplication>

#include "connection/com_port.h"
#include "connection/guarded.h"
#include "connection/qt_bytes.h"
#include "link/request_frame.h"

namespace kvx {

Session::Session(ComPort& port, ExceptionSink& failures) : port_(port) {
  connect(&port_, &ComPort::RxChar, this, Guarded<int>(failures, [this](int count) { ComPortRxChar(count); }));
  connect(&port_, &ComPort::LineLost, this, &Session::LineLost);
}

void Session::SendRequest(uint8_t function_code, uint16_t register_address, std::span<const uint8_t> payload) {
  // Whatever was held belongs to an older answer.
  receiver_.Reset();
  latest_request_ = LatestRequestOf(function_code, register_address, payload);
  const Bytes frame = BuildRequestFrame(slave_address_, function_code, register_address, payload);
  port_.WriteStr(ToQByteArray(frame));
  emit FrameSent(frame);
  QCoreApplication::processEvents();
}

void Session::SendFrame(std::span<const uint8_t> frame) {
  port_.WriteStr(ToQByteArray(frame));
  emit FrameSent(Bytes(frame.begin(), frame.end()));
}

void Session::ComPortRxChar(int count) {
  receiver_.SetLastRxChar('.');
  const QByteArray chunk = port_.ReadStr(count);
  receiver_.Append(AsBytes(chunk));
  emit BytesReceived(receiver_.RxBuffer());
  QCoreApplication::processEvents();
  ParseResponse();
}

void Session::ParseResponse() {
  // One chunk may bring more than one answer.
  while (std::optional<Response> response = receiver_.ParseResponse(slave_address_)) {
    emit Answered(response->function_code, response->data, latest_request_);
  }
}

}  // namespace kvx
