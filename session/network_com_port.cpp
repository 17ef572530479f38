#include "session/network_com_port.h"

#include <QRegularExpression>
#include <cerrno>
#include <span>

#include "session/qt_bytes.h"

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
  static const QRegularExpression pattern(QStringLiteral(R"(^(tcp|rfc2217)://(\[[^\]]+\]|[^:/\[\]]+):(\d{1,5})/?$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(name.trimmed());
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

NetworkComPort::NetworkComPort(QObject* parent) : ComPort(parent) {
  connect(&socket_, &QTcpSocket::readyRead, this, &NetworkComPort::DeliverReceived);
  connect(&socket_, &QTcpSocket::disconnected, this, &NetworkComPort::LoseLine);
  connect(&socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
    // A wait that ran out (Drain) is no loss.
    if (error == QAbstractSocket::SocketTimeoutError) return;
    if (socket_.state() != QAbstractSocket::ConnectedState) LoseLine();
  });
}

NetworkComPort::~NetworkComPort() {
  QObject::disconnect(&socket_, nullptr, this, nullptr);
  line_up_ = false;
  socket_.abort();
}

void NetworkComPort::SetPortName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  if (!Connected()) return;
  Close();
  Open();
}

QString NetworkComPort::PortName() const { return name_; }

void NetworkComPort::Open() {
  if (Connected()) return;
  const std::optional<NetworkPortAddress> address = ParseNetworkPortName(name_);
  if (!address) {
    throw ComPortError(("Unable to open network port " + name_ +
                        ": expected tcp://HOST:PORT or rfc2217://HOST:PORT")
                           .toStdString());
  }
  address_ = *address;
  socket_.abort();
  received_.clear();
  codec_ = TelnetCodec();
  socket_.connectToHost(address_.host, address_.port);
  // Synchronous by contract; a select() on one socket, no event loop.
  if (!socket_.waitForConnected(kConnectTimeoutMs)) {
    const QAbstractSocket::SocketError error = socket_.error();
    const QString text = socket_.errorString();
    socket_.abort();
    const int number = ConnectErrorNumber(error);
    if (number != 0) throw PortOpenError(number);
    throw ComPortError(("Unable to open network port " + name_ + ": " + text).toStdString());
  }
  // Every frame goes out at once, not held back to fill a segment.
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  line_up_ = true;
  if (address_.mode == NetworkPortAddress::Mode::kRfc2217) {
    socket_.write(ToQByteArray(codec_.Opening()));
    socket_.flush();
  }
}

void NetworkComPort::Close() {
  line_up_ = false;
  if (socket_.state() == QAbstractSocket::UnconnectedState) return;
  // What was written still goes out; then no half-closed socket stays behind.
  socket_.flush();
  socket_.disconnectFromHost();
  if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
  received_.clear();
}

bool NetworkComPort::Connected() const { return line_up_ && socket_.state() == QAbstractSocket::ConnectedState; }

void NetworkComPort::WriteStr(const QByteArray& bytes) {
  if (!Connected()) throw ComPortError("Unable to write to com port: the port is closed");
  const QByteArray wire =
      address_.mode == NetworkPortAddress::Mode::kRfc2217 ? ToQByteArray(TelnetCodec::Encode(AsBytes(bytes))) : bytes;
  if (socket_.write(wire) != wire.size()) {
    throw ComPortError(("Unable to write to com port: " + socket_.errorString()).toStdString());
  }
  // Into the kernel now: the answer's round trip starts here.
  socket_.flush();
}

QByteArray NetworkComPort::ReadStr(qint64 count) {
  const qint64 wanted = qMin<qint64>(count, received_.size());
  if (wanted <= 0) return {};
  const QByteArray bytes = received_.left(wanted);
  received_.remove(0, wanted);
  pump_.Taken(bytes.size());
  return bytes;
}

void NetworkComPort::Drain(int timeout_ms) {
  while (Connected() && socket_.bytesToWrite() > 0) {
    if (!socket_.waitForBytesWritten(timeout_ms)) return;
  }
}

void NetworkComPort::TakeReceived() {
  const QByteArray chunk = socket_.readAll();
  if (chunk.isEmpty()) return;
  if (address_.mode == NetworkPortAddress::Mode::kRaw) {
    received_.append(chunk);
    return;
  }
  const TelnetCodec::Decoded decoded = codec_.Decode(AsBytes(chunk));
  received_.append(ToQByteArray(decoded.data));
  if (!decoded.replies.empty() && line_up_) {
    socket_.write(ToQByteArray(decoded.replies));
    socket_.flush();
  }
}

void NetworkComPort::DeliverReceived() {
  if (!line_up_) return;
  TakeReceived();
  try {
    pump_.Deliver([this] { return line_up_ ? static_cast<qint64>(received_.size()) : 0; },
                  [this](int count) { emit RxChar(count); });
  } catch (const std::exception& failure) {
    qCritical("Receive handler failed: %s", failure.what());
  } catch (...) {
    qCritical("Receive handler failed");
  }
}

void NetworkComPort::LoseLine() {
  if (!line_up_) return;
  // Bytes that came before the end still belong to the conversation.
  if (socket_.bytesAvailable() > 0) DeliverReceived();
  if (!line_up_) return;
  line_up_ = false;
  socket_.abort();
  received_.clear();
  emit LineLost(QStringLiteral("Connection lost on network port %1").arg(name_));
}

}  // namespace kvx
