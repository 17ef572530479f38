#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <optional>

#include "link/telnet_codec.h"
#include "session/com_port.h"

namespace kvx {

// A serial port served over the network (by ser2net on a production line):
// "tcp://HOST:PORT" passes the bytes as they are, "rfc2217://HOST:PORT" speaks
// Telnet COM-PORT-OPTION and sets the remote port to 115200 8N1.
struct NetworkPortAddress {
  enum class Mode { kRaw, kRfc2217 };
  Mode mode = Mode::kRaw;
  QString host;
  quint16 port = 0;
};

// The address of a network port name; nullopt for any other name (a serial
// port) and for a network name without a usable host and port.
std::optional<NetworkPortAddress> ParseNetworkPortName(const QString& name);
// True for a name with a network scheme, whether or not the rest is usable.
bool IsNetworkPortName(const QString& name);

// ComPort over QTcpSocket. It connects in the background: Open returns at
// once, and Opened or OpenFailed follows; how long a connect may take is its
// user's to time. A connection lost or reset while open is reported like an
// adapter pulled out: closed, then one Lost.
class NetworkComPort : public ComPort {
  Q_OBJECT

 public:
  explicit NetworkComPort(const QString& name, QObject* parent = nullptr);
  ~NetworkComPort() override;

  // Throws ComPortError for a name that is no network address; a connect
  // that fails is told by OpenFailed with the system-like error number
  // (ECONNREFUSED, ...).
  void Open() override;
  void Close() override;
  bool IsOpen() const override;
  bool IsOpening() const override { return connecting_; }
  void Write(const QByteArray& bytes) override;

 private:
  void Connected();
  void Failed(QAbstractSocket::SocketError error);
  QByteArray TakeReceived();
  void AcknowledgeAtOnce();
  void DeliverReceived();
  void LoseLine();

  QTcpSocket socket_;
  std::optional<NetworkPortAddress> address_;
  TelnetCodec codec_;
  bool line_up_ = false;
  bool connecting_ = false;
};

}  // namespace kvx
