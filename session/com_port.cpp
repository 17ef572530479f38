/*
 * Holds what the ports share: waiting for written bytes to leave, and passing on received bytes
 * without letting a handler's exception escape.
 */
#include "session/com_port.h"

#include <QIODevice>
#include <QtGlobal>
#include <exception>

namespace kvx {

void ComPort::Drain(int timeout_ms) {
  if (device_ == nullptr) return;
  while (device_->isOpen() && device_->bytesToWrite() > 0) {
    if (!device_->waitForBytesWritten(timeout_ms)) return;
  }
}

void ComPort::Hand(const QByteArray& bytes) {
  try {
    // Directly connected handlers run inside this emit, which is why their exceptions surface
    // here.
    emit Received(bytes);
  } catch (const std::exception& failure) {
    qCritical("Receive handler failed: %s", failure.what());
  } catch (...) {
    qCritical("Receive handler failed");
  }
}

}  // namespace kvx
