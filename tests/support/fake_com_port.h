#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "session/com_port.h"
#include "session/port_maker.h"

namespace kvx {

// The ports a session makes, without a device, for widget and session tests:
// the test holds this and gives the session Maker(). They behave like the
// real ones where the window can tell: open failures with the system's error
// number, received bytes pushed in order and never nested, a lost line.
// What the test asks of it concerns the last port made.
class FakeComPort {
 public:
  QList<QByteArray> written;        // every write, in order
  std::optional<int> open_failure;  // Open throws PortOpenError(*open_failure)
  int open_calls = 0;               // Open calls, those of a port switch included
  int close_calls = 0;              // Close calls, those of a port switch included
  // Runs after each write is recorded: a unit of the test's own may answer
  // from here, at once or by a timer.
  std::function<void(const QByteArray&)> on_write;

  PortMaker Maker() {
    return [this](const QString& name) {
      auto port = std::make_unique<Port>(*this, name);
      current_ = port.get();
      return std::unique_ptr<ComPort>(std::move(port));
    };
  }

  // Opening this port name fails with the system's error number (even when
  // open_failure is unset).
  void MarkFailing(const QString& name, int error_number = 2) { failing_names_[name] = error_number; }

  // The name of the last port made; empty before the first.
  QString PortName() const { return current_ ? current_->PortName() : QString(); }
  bool Connected() const { return current_ && current_->open_; }
  void Open() {
    if (current_) current_->Open();
  }
  void Close() {
    if (current_) current_->Close();
  }

  // Bytes from the unit. Pushed at once, or, when they arrive while a
  // handler runs, after it returns, as Qt does; lost while the port is
  // closed, as on a real line.
  void Receive(const QByteArray& bytes) {
    if (!Connected()) return;
    waiting_ += bytes;
    if (delivering_) return;
    delivering_ = true;
    const std::unique_ptr<bool, void (*)(bool*)> done(&delivering_, [](bool* flag) { *flag = false; });
    while (Connected() && !waiting_.isEmpty()) emit current_->Received(std::exchange(waiting_, {}));
  }

  // The adapter is pulled: closed, then reported once.
  void LoseLine(const QString& message) {
    if (!Connected()) return;
    current_->open_ = false;
    waiting_.clear();
    emit current_->Lost(message);
  }

 private:
  class Port : public ComPort {
   public:
    Port(FakeComPort& line, const QString& name) : ComPort(name, nullptr), line_(line) {}

    void Open() override {
      ++line_.open_calls;
      if (open_) return;
      if (line_.failing_names_.contains(PortName())) throw PortOpenError(line_.failing_names_[PortName()]);
      if (line_.open_failure) throw PortOpenError(*line_.open_failure);
      open_ = true;
    }

    void Close() override {
      ++line_.close_calls;
      open_ = false;
      line_.waiting_.clear();
    }

    bool IsOpen() const override { return open_; }

    void Write(const QByteArray& bytes) override {
      if (!open_) throw ComPortError("Unable to write to com port: the port is closed");
      line_.written << bytes;
      if (line_.on_write) line_.on_write(bytes);
    }

   private:
    friend class FakeComPort;
    bool open_ = false;
    FakeComPort& line_;
  };

  QPointer<Port> current_;
  QByteArray waiting_;
  bool delivering_ = false;
  QMap<QString, int> failing_names_;
};

}  // namespace kvx
