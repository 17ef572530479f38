#include <QtGlobal>

#ifdef __linux__
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

#include "link/line_speed.h"
#include "session/com_port.h"
#include "session/open_error_number.h"

namespace kvx {
namespace {

// Errors that mean the device is gone. Qt 6.4 reports an unplugged adapter or
// a hung-up pseudo-terminal as ReadError, over and over, with a stale text.
bool MeansLineLost(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ReadError || error == QSerialPort::WriteError ||
         error == QSerialPort::ResourceError;
}

#ifdef __linux__
// ASYNC_LOW_LATENCY: a USB adapter (FTDI: 16 ms) otherwise holds received
// bytes for its latency timer, and every answer waits that long. Read back,
// as some drivers take the flag without acting on it.
bool AskDriverForLowLatency(int fd) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  serial.flags |= ASYNC_LOW_LATENCY;
  if (ioctl(fd, TIOCSSERIAL, &serial) != 0) return false;
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return false;
  return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}
#endif

}  // namespace

SerialComPort::SerialComPort(QObject* parent) : ComPort(parent) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialComPort::DeliverReceived);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialComPort::HandleError);
}

SerialComPort::~SerialComPort() {
  // Closing must not call back into an object that is half destroyed.
  QObject::disconnect(&port_, nullptr, this, nullptr);
  line_up_ = false;
  if (port_.isOpen()) port_.close();
}

void SerialComPort::SetPortName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  if (!port_.isOpen()) return;
  Close();
  Open();
}

QString SerialComPort::PortName() const { return name_; }

void SerialComPort::Open() {
  if (port_.isOpen()) return;
  port_.setPortName(name_);
  port_.setBaudRate(static_cast<qint32>(kBaudRate));
  port_.setDataBits(QSerialPort::Data8);
  port_.setParity(QSerialPort::NoParity);
  port_.setStopBits(QSerialPort::OneStop);
  port_.setFlowControl(QSerialPort::NoFlowControl);
  // QSerialPort opens exclusively: TIOCEXCL and a lock file on POSIX, a
  // non-shared handle on Windows.
  if (!port_.open(QIODevice::ReadWrite)) {
    throw PortOpenError(OpenErrorNumber(port_.error(), port_.errorString()));
  }
  // Only settable once open; a pseudo-terminal has no such lines and refuses
  // both, which is no reason to refuse the port.
  port_.setDataTerminalReady(false);
  port_.setRequestToSend(false);
#ifdef __linux__
  // A port that refuses (a pseudo-terminal, a driver without the flag) is
  // used as it is.
  low_latency_granted_ = low_latency_request_ ? low_latency_request_(static_cast<int>(port_.handle()))
                                              : AskDriverForLowLatency(static_cast<int>(port_.handle()));
#endif
  // Bytes that waited in the driver before opening belong to nobody.
  port_.clear(QSerialPort::Input);
  line_up_ = true;
}

void SerialComPort::Close() {
  line_up_ = false;
  low_latency_granted_.reset();
  if (port_.isOpen()) port_.close();
}

bool SerialComPort::Connected() const { return port_.isOpen(); }

void SerialComPort::WriteStr(const QByteArray& bytes) {
  if (!port_.isOpen()) throw ComPortError("Unable to write to com port: the port is closed");
  if (port_.write(bytes) != bytes.size()) {
    throw ComPortError(("Unable to write to com port: " + port_.errorString()).toStdString());
  }
  // Out to the driver now, not at the next turn of the event loop: the
  // answer's round trip starts here.
  port_.flush();
}

void SerialComPort::Drain(int timeout_ms) {
  while (port_.isOpen() && port_.bytesToWrite() > 0) {
    if (!port_.waitForBytesWritten(timeout_ms)) return;
  }
}

QByteArray SerialComPort::ReadStr(qint64 count) {
  const qint64 wanted = qMin(count, BytesWaiting());
  if (wanted <= 0) return {};
  const QByteArray bytes = port_.read(wanted);
  pump_.Taken(bytes.size());
  return bytes;
}

qint64 SerialComPort::BytesWaiting() const { return port_.isOpen() ? port_.bytesAvailable() : 0; }

void SerialComPort::DeliverReceived() {
  try {
    pump_.Deliver([this] { return line_up_ ? BytesWaiting() : 0; },
                  [this](int count) { emit RxChar(count); });
  } catch (const std::exception& failure) {
    // Passing through QSerialPort would leave it believing it is still inside
    // readyRead, and it would never announce bytes again.
    qCritical("Receive handler failed: %s", failure.what());
  } catch (...) {
    qCritical("Receive handler failed");
  }
}

void SerialComPort::HandleError(QSerialPort::SerialPortError error) {
  if (!line_up_ || !MeansLineLost(error)) return;
  // Closing at once stops the flood: no notifier is left to report again.
  line_up_ = false;
  port_.close();
  emit LineLost(QStringLiteral("Connection lost on com port %1").arg(name_));
}

}  // namespace kvx
