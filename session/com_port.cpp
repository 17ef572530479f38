#include "session/com_port.h"

#include <QIODevice>

namespace kvx {

void ComPort::Drain(int timeout_ms) {
  if (device_ == nullptr) return;
  while (device_->isOpen() && device_->bytesToWrite() > 0) {
    if (!device_->waitForBytesWritten(timeout_ms)) return;
  }
}

}  // namespace kvx
