#include "session/serial_com_port.h"

#include <QPointer>
#include <QtGlobal>
#include <utility>

#include "link/line_speed.h"
#include "session/open_error_number.h"

namespace kvx {
namespace {

// Errors that mean the device is gone. Qt 6.4 reports an unplugged adapter or
// a hung-up pseudo-terminal as ReadError, over and over, with a stale text.
bool MeansLineLost(QSerialPort::SerialPortError error) {
  return error == QSerialPort::ReadError || error == QSerialPort::WriteError || error == QSerialPort::ResourceError;
}

}  // namespace

SerialComPort::SerialComPort(const QString& name, LowLatencyRequest low_latency, QObject* parent)
    : ComPort(name, &port_, parent), low_latency_(std::move(low_latency)) {
  connect(&port_, &QSerialPort::readyRead, this, &SerialComPort::DeliverReceived);
  connect(&port_, &QSerialPort::errorOccurred, this, &SerialComPort::HandleError);
}

SerialComPort::~SerialComPort() {
  // Closing must not call back into an object that is half destroyed.
  QObject::disconnect(&port_, nullptr, this, nullptr);
  line_up_ = false;
  if (port_.isOpen()) port_.close();
}

void SerialComPort::Open() {
  if (port_.isOpen()) return;
  port_.setPortName(PortName());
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
  if (low_latency_) low_latency_(static_cast<int>(port_.handle()));
#endif
  // Bytes that waited in the driver before opening belong to nobody.
  port_.clear(QSerialPort::Input);
  line_up_ = true;
}

void SerialComPort::Close() {
  line_up_ = false;
  if (port_.isOpen()) port_.close();
}

bool SerialComPort::IsOpen() const { return port_.isOpen(); }

void SerialComPort::Write(const QByteArray& bytes) {
  if (!port_.isOpen()) throw ComPortError("Unable to write to com port: the port is closed");
  if (port_.write(bytes) != bytes.size()) {
    throw ComPortError(("Unable to write to com port: " + port_.errorString()).toStdString());
  }
  // Out to the driver now, not at the next turn of the event loop: the
  // answer's round trip starts here.
  port_.flush();
}

void SerialComPort::DeliverReceived() {
  const QPointer<SerialComPort> alive(this);
  // Qt 6.4 does not raise readyRead again while a handler that processes
  // events runs: what came meanwhile is read here once it returns.
  while (alive && line_up_ && port_.bytesAvailable() > 0) {
    const QByteArray bytes = port_.readAll();
    Hand(bytes);
  }
}

void SerialComPort::HandleError(QSerialPort::SerialPortError error) {
  if (!line_up_ || !MeansLineLost(error)) return;
  // Closing at once stops the flood: no notifier is left to report again.
  line_up_ = false;
  port_.close();
  emit Lost(QStringLiteral("Connection lost on com port %1").arg(PortName()));
}

}  // namespace kvx
