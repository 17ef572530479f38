#include "session/network_com_port.h"

#include <QPointer>
#include <QRegularExpression>
#include <cerrno>
#include <span>
#include <utility>

#include "session/qt_bytes.h"

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace kvx {
namespace {

const QString kRawScheme = QStringLiteral("tcp://");
const QString kRfc2217Scheme = QStringLiteral("rfc2217://");

// The system error number closest to a socket's failure to connect; 0 when
// there is none (the message then tells).
int ConnectErrorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return ECONNREFUSED;
    case QAbstractSocket::SocketTimeoutError:
      return ETIMEDOUT;
    case QAbstractSocket::NetworkError:
      return ENETUNREACH;
    case QAbstractSocket::SocketAccessError:
      return EACCES;
    case QAbstractSocket::SocketResourceError:
      return EMFILE;
    case QAbstractSocket::RemoteHostClosedError:
      return ECONNRESET;
    default:
      return 0;
  }
}

}  // namespace

bool IsNetworkPortName(const QString& name) {
  return name.startsWith(kRawScheme, Qt::CaseInsensitive) || name.startsWith(kRfc2217Scheme, Qt::CaseInsensitive);
}

std::optional<NetworkPortAddress> ParseNetworkPortName(const QString& name) {
  // HOST is a name, an IPv4 address or a bracketed IPv6 address.
  static const QRegularExpression kPattern(QStringLiteral(R"(^(tcp|rfc2217)://(\[[^\]]+\]|[^:/\[\]]+):(\d{1,5})/?$)"),
                                           QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = kPattern.match(name.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  const uint port = match.captured(3).toUInt();
  if (port == 0 || port > 65535) return std::nullopt;
  NetworkPortAddress address;
  address.mode = match.captured(1).compare(QStringLiteral("tcp"), Qt::CaseInsensitive) == 0
                     ? NetworkPortAddress::Mode::kRaw
                     : NetworkPortAddress::Mode::kRfc2217;
  address.host = match.captured(2);
  if (address.host.startsWith(QLatin1Char('['))) address.host = address.host.mid(1, address.host.size() - 2);
  address.port = static_cast<quint16>(port);
  return address;
}

NetworkComPort::NetworkComPort(const QString& name, QObject* parent)
    : ComPort(name, &socket_, parent), address_(ParseNetworkPortName(name)) {
  connect(&socket_, &QTcpSocket::connected, this, &NetworkComPort::Connected);
  connect(&socket_, &QTcpSocket::readyRead, this, &NetworkComPort::DeliverReceived);
  connect(&socket_, &QTcpSocket::disconnected, this, &NetworkComPort::LoseLine);
  connect(&socket_, &QTcpSocket::errorOccurred, this, &NetworkComPort::Failed);
}

NetworkComPort::~NetworkComPort() {
  QObject::disconnect(&socket_, nullptr, this, nullptr);
  line_up_ = false;
  connecting_ = false;
  socket_.abort();
}

void NetworkComPort::Open() {
  if (IsOpen() || connecting_) return;
  if (!address_) {
    throw ComPortError(
        ("Unable to open network port " + PortName() + ": expected tcp://HOST:PORT or rfc2217://HOST:PORT")
            .toStdString());
  }
  socket_.abort();
  codec_ = TelnetCodec();
  connecting_ = true;
  socket_.connectToHost(address_->host, address_->port);
}

void NetworkComPort::Connected() {
  if (!connecting_) return;
  connecting_ = false;
  // Every frame goes out at once, not held back to fill a segment.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  line_up_ = true;
  if (address_->mode == NetworkPortAddress::Mode::kRfc2217) {
    socket_.write(ToQByteArray(codec_.Opening()));
    socket_.flush();
  }
  emit Opened();
}

void NetworkComPort::Failed(QAbstractSocket::SocketError error) {
  // A wait that ran out (Drain) is no loss.
  if (error == QAbstractSocket::SocketTimeoutError && !connecting_) return;
  if (connecting_) {
    const int number = ConnectErrorNumber(error);
    const QString text = QStringLiteral("Unable to open network port %1: %2").arg(PortName(), socket_.errorString());
    socket_.abort();
    // Told from the event loop, never from inside Open; still opening until
    // then, and a Close meanwhile means nobody waits for it.
    QMetaObject::invokeMethod(
        this,
        [this, number, text] {
          if (!std::exchange(connecting_, false)) return;
          emit OpenFailed(number, text);
        },
        Qt::QueuedConnection);
    return;
  }
  if (socket_.state() != QAbstractSocket::ConnectedState) LoseLine();
}

void NetworkComPort::Close() {
  line_up_ = false;
  connecting_ = false;
  if (socket_.state() == QAbstractSocket::UnconnectedState) return;
  // What was written still goes out; then no half-closed socket stays behind.
  socket_.flush();
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
}

bool NetworkComPort::IsOpen() const { return line_up_ && socket_.state() == QAbstractSocket::ConnectedState; }

void NetworkComPort::Write(const QByteArray& bytes) {
  if (!IsOpen()) throw ComPortError("Unable to write to com port: the port is closed");
  const QByteArray wire =
      address_->mode == NetworkPortAddress::Mode::kRfc2217 ? ToQByteArray(TelnetCodec::Encode(AsBytes(bytes))) : bytes;
  if (socket_.write(wire) != wire.size()) {
    throw ComPortError(("Unable to write to com port: " + socket_.errorString()).toStdString());
  }
  // Into the kernel now: the answer's round trip starts here.
  socket_.flush();
}

// The line's bytes among those that came; Telnet's own answers go back.
QByteArray NetworkComPort::TakeReceived() {
  QByteArray chunk = socket_.readAll();
  AcknowledgeAtOnce();
  if (chunk.isEmpty() || address_->mode == NetworkPortAddress::Mode::kRaw) return chunk;
  const TelnetCodec::Decoded decoded = codec_.Decode(AsBytes(chunk));
  if (!decoded.replies.empty() && line_up_) {
    socket_.write(ToQByteArray(decoded.replies));
    socket_.flush();
  }
  return ToQByteArray(decoded.data);
}

#ifdef __linux__
// A server with Nagle on holds its next bytes (the bootloader's "!" after a
// block's echo) until what it sent is acknowledged, and the kernel would
// delay that by up to 40 ms. The flag does not stay: it is set after every
// read.
void NetworkComPort::AcknowledgeAtOnce() {
  const qintptr fd = socket_.socketDescriptor();
  if (fd < 0) return;
  const int on = 1;
  setsockopt(static_cast<int>(fd), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}
#else
void NetworkComPort::AcknowledgeAtOnce() {}
#endif

void NetworkComPort::DeliverReceived() {
  const QPointer<NetworkComPort> alive(this);
  // As on a serial port, readyRead is not raised again while a handler that
  // processes events runs: what came meanwhile is read once it returns.
  while (alive && line_up_ && socket_.bytesAvailable() > 0) {
    const QByteArray bytes = TakeReceived();
    if (bytes.isEmpty()) continue;
    Hand(bytes);
  }
}

void NetworkComPort::LoseLine() {
  if (!line_up_) return;
  const QPointer<NetworkComPort> alive(this);
  // Bytes that came before the end still belong to the conversation.
  DeliverReceived();
  if (!alive || !line_up_) return;
  line_up_ = false;
  socket_.abort();
  emit Lost(QStringLiteral("Connection lost on network port %1").arg(PortName()));
}

}  // namespace kvx
