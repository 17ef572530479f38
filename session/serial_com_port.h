#pragma once

// Private to the session layer: only the port maker builds a serial port, so
// that <QSerialPort> stays out of every other file.

#include <QSerialPort>
#include <QString>

#include "session/com_port.h"
#include "session/low_latency.h"

namespace kvx {

// ComPort over QSerialPort: DTR and RTS held inactive where the device has
// them; on Linux the driver is asked for low latency at each opening.
class SerialComPort : public ComPort {
  Q_OBJECT

 public:
  SerialComPort(const QString& name, LowLatencyRequest low_latency, QObject* parent = nullptr);
  ~SerialComPort() override;

  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  void Write(const QByteArray& bytes) override;

 private:
  void DeliverReceived();
  void HandleError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  LowLatencyRequest low_latency_;
  // True from a successful Open until Close or the loss of the line: errors
  // outside this span (those of opening itself among them) are no loss.
  bool line_up_ = false;
};

}  // namespace kvx
