#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <optional>

#include "session/com_port.h"

namespace kvx {

// A ComPort without a device, for widget tests. It behaves like
// SerialComPort where the window can tell: a port switch while open, open
// failures, received bytes announced one handler at a time, a lost line.
class FakeComPort : public ComPort {
 public:
  using ComPort::ComPort;

  QList<QByteArray> written;               // every WriteStr, in order
  std::optional<int> open_failure;         // Open throws PortOpenError(*open_failure)
  int open_calls = 0;                      // Open calls, those of a port switch included
  int close_calls = 0;                     // Close calls, those of a port switch included
  // Runs after each write is recorded: a unit of the test's own may answer
  // from here, at once or by a timer.
  std::function<void(const QByteArray&)> on_write;

  // Opening this port name fails with the system's error number (even when
  // open_failure is unset).
  void MarkFailing(const QString& name, int error_number = 2) { failing_names_[name] = error_number; }

  // Bytes from the unit. Announced at once, or after the running handler
  // returns; lost while the port is closed, as on a real line.
  void Receive(const QByteArray& bytes) {
    if (!open_) return;
    waiting_ += bytes;
    pump_.Deliver([this] { return open_ ? qint64{waiting_.size()} : 0; },
                  [this](int count) { emit RxChar(count); });
  }

  // The adapter is pulled: closed, then reported once.
  void LoseLine(const QString& message) {
    if (!open_) return;
    open_ = false;
    waiting_.clear();
    emit LineLost(message);
  }

  void SetPortName(const QString& name) override {
    if (name == name_) return;
    name_ = name;
    if (!open_) return;
    Close();
    Open();
  }
  QString PortName() const override { return name_; }

  void Open() override {
    ++open_calls;
    if (open_) return;
    if (failing_names_.contains(name_)) throw PortOpenError(failing_names_[name_]);
    if (open_failure) throw PortOpenError(*open_failure);
    open_ = true;
  }

  void Close() override {
    ++close_calls;
    open_ = false;
    waiting_.clear();
  }

  bool Connected() const override { return open_; }

  void WriteStr(const QByteArray& bytes) override {
    if (!open_) throw ComPortError("Unable to write to com port: the port is closed");
    written << bytes;
    if (on_write) on_write(bytes);
  }

  QByteArray ReadStr(qint64 count) override {
    if (count <= 0) return {};
    const QByteArray bytes = waiting_.left(count);
    waiting_.remove(0, bytes.size());
    pump_.Taken(bytes.size());
    return bytes;
  }

 private:
  QString name_ = QStringLiteral("COM1");
  bool open_ = false;
  QByteArray waiting_;
  QMap<QString, int> failing_names_;
  RxCharPump pump_;
};

}  // namespace kvx
