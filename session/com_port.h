#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>
#include <utility>

class QIODevice;

namespace kvx {

// The one error type of the port layer.
class ComPortError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

// A port that could not be opened, with the system's error number.
class PortOpenError : public ComPortError {
 public:
  explicit PortOpenError(int error_number)
      : ComPortError("Unable to open com port (Error: " + std::to_string(error_number) + ")"),
        error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

// One line to the unit, serial or over the network, made for one name (see
// MakePort). It pushes what arrives. Every call is made on the GUI thread.
class ComPort : public QObject {
  Q_OBJECT

 public:
  ~ComPort() override = default;

  const QString& PortName() const { return name_; }
  // 115200 8N1, exclusive, input flushed after opening. Throws
  // PortOpenError with the system error number, or ComPortError. Does
  // nothing while already open or opening. A port that connects in the
  // background is opening when this returns, and says how it ended by
  // Opened or OpenFailed.
  virtual void Open() = 0;
  // Does nothing while closed; reports nothing. Cancels a connect.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Connecting in the background: neither open nor failed yet.
  virtual bool IsOpening() const { return false; }
  // Takes all bytes for sending; throws ComPortError while closed or when
  // the bytes are refused. A line that fails meanwhile is reported by Lost.
  virtual void Write(const QByteArray& bytes) = 0;
  // Waits until the bytes written have left, at most timeout_ms: Qt hands
  // them over only while events are processed, and a program that ends
  // right after its last write must not lose them.
  void Drain(int timeout_ms);

 signals:
  // Everything that arrived, in order. Never nested: what arrives while a
  // handler processes events comes in the next Received, after it returns.
  void Received(const QByteArray& bytes);
  // The line failed while open. The port is already closed; once per loss.
  void Lost(const QString& message);
  // A connect in the background ended: the port is open.
  void Opened();
  // A connect in the background failed; the port is closed. error_number
  // is the system's (ECONNREFUSED, ...), or 0 when only message tells.
  void OpenFailed(int error_number, const QString& message);

 protected:
  // device: what Drain waits on (a member of the subclass, or nullptr).
  ComPort(QString name, QIODevice* device, QObject* parent = nullptr)
      : QObject(parent), name_(std::move(name)), device_(device) {}
  // Emits Received; a handler's failure is logged and stops here, since
  // passing through Qt's device would leave it believing it is still inside
  // readyRead, and it would never announce bytes again.
  void Hand(const QByteArray& bytes);

 private:
  QString name_;
  QIODevice* device_;
};

}  // namespace kvx
