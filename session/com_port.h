#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "session/rx_char_pump.h"

namespace kvx {

// The one error type of the serial port layer.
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

// The serial port as the window sees it. Every call is made on the GUI thread.
class ComPort : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~ComPort() override = default;

  // While open and the name differs: closes, then opens the new port
  // (throws ComPortError on failure, leaving the port closed). No LineLost
  // follows such a failure: the exception is its one report.
  virtual void SetPortName(const QString& name) = 0;
  virtual QString PortName() const = 0;
  // 115200 8N1, no flow control, DTR and RTS held inactive (a device without
  // these lines is accepted), exclusive, input flushed after opening. Throws
  // ComPortError("Unable to open com port (Error: N)"), N the system error
  // number. Does nothing while already open.
  virtual void Open() = 0;
  // Does nothing while closed.
  virtual void Close() = 0;
  virtual bool Connected() const = 0;
  // Takes all bytes for sending; throws ComPortError while closed or when the
  // bytes are refused. A line that fails while they go out is reported by
  // LineLost.
  virtual void WriteStr(const QByteArray& bytes) = 0;
  // Returns at once with the bytes that are there, at most count.
  virtual QByteArray ReadStr(qint64 count) = 0;
  // Whether the driver hands on received bytes at once (see SerialComPort);
  // nullopt where it was not asked.
  virtual std::optional<bool> LowLatencyGranted() const { return std::nullopt; }

 signals:
  // Bytes are waiting. Never nested: bytes that arrive while a handler runs
  // (processing events inside it) are announced again right after it returns.
  void RxChar(int count);
  // The line failed while open. The port is already closed; one signal per loss.
  void LineLost(const QString& message);
};

// ComPort over QSerialPort.
class SerialComPort : public ComPort {
  Q_OBJECT

 public:
  explicit SerialComPort(QObject* parent = nullptr);
  ~SerialComPort() override;

  void SetPortName(const QString& name) override;
  QString PortName() const override;
  void Open() override;
  void Close() override;
  bool Connected() const override;
  void WriteStr(const QByteArray& bytes) override;
  QByteArray ReadStr(qint64 count) override;

  // Received bytes not yet read (0 while closed).
  qint64 BytesWaiting() const;

  // Asks the driver of the open port, by its file descriptor, to hand on
  // received bytes at once instead of after a USB adapter's latency timer;
  // true when granted. Linux only.
  using LowLatencyRequest = std::function<bool(int fd)>;
  // Used instead of the driver's request from the next Open on (tests).
  void SetLowLatencyRequest(LowLatencyRequest request) { low_latency_request_ = std::move(request); }
  // Whether the last Open was granted low latency; nullopt where it is not
  // asked for (closed, not Linux).
  std::optional<bool> LowLatencyGranted() const override { return low_latency_granted_; }
  // Waits until the bytes written have left for the line, at most timeout_ms:
  // Qt hands them over only while events are processed, and a program that
  // ends right after its last write must not lose them.
  void Drain(int timeout_ms);

 private:
  void DeliverReceived();
  void HandleError(QSerialPort::SerialPortError error);

  QSerialPort port_;
  QString name_ = QStringLiteral("COM1");
  // True from a successful Open until Close or the loss of the line: errors
  // outside this span (those of opening itself among them) are no loss.
  bool line_up_ = false;
  RxCharPump pump_;
  LowLatencyRequest low_latency_request_;
  std::optional<bool> low_latency_granted_;
};

}  // namespace kvx
