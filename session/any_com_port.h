#pragma once

#include <QString>

#include "session/com_port.h"
#include "session/network_com_port.h"

namespace kvx {

// The one port the window and kvxctl open by any name: a network name
// (tcp://HOST:PORT, rfc2217://HOST:PORT) goes to the network port, every
// other name to the serial port.
class AnyComPort : public ComPort {
  Q_OBJECT

 public:
  explicit AnyComPort(QObject* parent = nullptr);
  ~AnyComPort() override;

  void SetPortName(const QString& name) override;
  QString PortName() const override;
  void Open() override;
  void Close() override;
  bool Connected() const override;
  void WriteStr(const QByteArray& bytes) override;
  QByteArray ReadStr(qint64 count) override;
  std::optional<bool> LowLatencyGranted() const override { return Chosen().LowLatencyGranted(); }

  // Waits until the bytes written have left, at most timeout_ms: a program
  // that ends right after its last write must not lose them.
  void Drain(int timeout_ms);

 private:
  ComPort& Chosen();
  const ComPort& Chosen() const;

  SerialComPort serial_;
  NetworkComPort network_;
  QString name_ = QStringLiteral("COM1");
};

}  // namespace kvx
