#pragma once

#include <QWidget>
#include <cstdint>
#include <exception>
#include <memory>
#include <span>

#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_model.h"
#include "widgets/group_host.h"

class QSettings;

namespace Ui {
class MainWindow;
}

namespace kvx {

class ConnectionBar;
class DisplayDigits;
class FirmwareUpdate;
class Inputs;
class LedsOutputs;
class Options;
class PortListSource;
class TrafficLog;

// The main window: builds the groups of the window and wires them, owns the
// session with the unit and the model of it, and reports every failure.
class MainWindow : public QWidget, public GroupHost, public ExceptionSink {
  Q_OBJECT

 public:
  // The session makes its ports with make_port. With settings, the window starts on the port, address, traffic view and
  // position it had when it last closed, and keeps them there again.
  // timings: every wait of the conversation with the unit.
  MainWindow(PortMaker make_port, const PortListSource& port_source, Desktop& desktop, QSettings* settings = nullptr,
             const Timings& timings = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  UnitModel& model() override { return model_; }
  Connection& connection() override { return session_; }
  std::unique_ptr<UnitScanner> MakeScanner() override;
  std::unique_ptr<FirmwareUpdater> MakeFirmwareUpdater() override;
  std::unique_ptr<UnitPresence> MakePresence() override;
  Desktop& desktop() override { return desktop_; }
  ExceptionSink& failures() override { return *this; }
  void Disconnect() override;
  void Reconnect() override;
  void RouteFailures(ExceptionSink* teller) override { failure_teller_ = teller; }

  void HandleException(std::exception_ptr failure) override;

 signals:
  // The window has closed: the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildGroups();
  void StartUp();
  void ShutDown();
  void RestoreState();
  void RememberState();
  void EnableDeviceGroups(bool enabled);

  std::unique_ptr<Ui::MainWindow> ui_;
  Desktop& desktop_;
  const PortListSource& port_source_;
  QSettings* settings_;
  Session session_;
  UnitModel model_;
  bool closing_ = false;
  // Where failures go instead of the window's boxes, while set.
  ExceptionSink* failure_teller_ = nullptr;

  std::unique_ptr<ConnectionBar> connection_bar_;
  std::unique_ptr<DisplayDigits> display_digits_;
  std::unique_ptr<Inputs> inputs_;
  std::unique_ptr<LedsOutputs> leds_outputs_;
  std::unique_ptr<Options> options_;
  std::unique_ptr<TrafficLog> traffic_log_;
  std::unique_ptr<FirmwareUpdate> firmware_update_;
};

}  // namespace kvx
