#include "app/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "app/remembered_state.h"
#include "connection/connection_bar.h"
#include "connection/port_open_text.h"
#include "firmware/firmware_update.h"
#include "panel/display_digits.h"
#include "panel/inputs.h"
#include "panel/leds_outputs.h"
#include "panel/options.h"
#include "session/com_port.h"
#include "session/firmware_updater.h"
#include "session/port_open_problem.h"
#include "session/unit_presence.h"
#include "session/unit_scanner.h"
#include "trafficlog/traffic_log.h"
#include "ui_main_window.h"
#include "widgets/convert_error.h"
#include "widgets/desktop.h"
#include "widgets/widget_events.h"

namespace kvx {
namespace {

// The standard error box ends a message with a full stop unless its last
// character already sorts at or before '.', as ')' and '.' do.
QString WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

// Where the window opens unless it remembers another place; a point of its
// title bar must be on a screen for that place to be taken.
constexpr QPoint kFirstPosition{178, 125};
constexpr QPoint kTitleBarPoint{40, 10};

}  // namespace

MainWindow::MainWindow(PortMaker make_port, const PortListSource& port_source, Desktop& desktop, QSettings* settings,
                       const Timings& timings, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      desktop_(desktop),
      port_source_(port_source),
      settings_(settings),
      session_(std::move(make_port), *this, timings),
      model_(session_, *this) {
  ui_->setupUi(this);
  new EnterPressesFocusedButton(this);
  // The window keeps to its visible groups: narrow while "Serwis" is hidden.
  adjustSize();
  BuildGroups();
  Guard(*this, [this] { StartUp(); })();
}

MainWindow::~MainWindow() = default;

// Each group gets its own controls and connects its handlers; the window
// connects what runs between them.
void MainWindow::BuildGroups() {
  Ui::MainWindow& ui = *ui_;
  connection_bar_ = std::make_unique<ConnectionBar>(
      *this, port_source_,
      ConnectionBar::Controls{ui.portListButton, ui.portBox, ui.statusBox, ui.startButton, ui.stopButton});
  display_digits_ = std::make_unique<DisplayDigits>(
      *this, DisplayDigits::Controls{ui.digit1Box, ui.digit2Box, ui.digit3Box, ui.displayNumberBox,
                                     ui.readDisplayButton, ui.writeDisplayButton});
  inputs_ = std::make_unique<Inputs>(*this,
                                     Inputs::Controls{ui.readInputsButton,
                                                      ui.fabInputPanel,
                                                      {ui.inputPanel1, ui.inputPanel2, ui.inputPanel3, ui.inputPanel4,
                                                       ui.inputPanel5, ui.inputPanel6, ui.inputPanel7, ui.inputPanel8},
                                                      ui.inputsGroup},
                                     session_.timings());
  leds_outputs_ = std::make_unique<LedsOutputs>(
      *this, LedsOutputs::Controls{{ui.ledPanel1, ui.ledPanel2, ui.ledPanel3, ui.ledPanel4, ui.ledPanel5, ui.ledPanel6,
                                    ui.ledPanel7, ui.ledPanel8},
                                   ui.writeLedsButton,
                                   ui.outputPk1Panel,
                                   ui.outputPk2Panel,
                                   ui.output12vPanel,
                                   ui.writeOutputsButton});
  options_ = std::make_unique<Options>(
      *this,
      Options::Controls{ui.addressBox, ui.changeAddressButton, ui.resetButton, ui.readModeButton, ui.writeModeButton,
                        ui.modeBox, ui.firmwareVersionLabel, ui.autoReadBox, ui.vacuumPulseBox, ui.readVacuumButton});
  traffic_log_ = std::make_unique<TrafficLog>(
      *this, TrafficLog::Controls{ui.trafficViewBox, ui.trafficGroup, ui.trafficView, ui.clearTrafficButton});
  firmware_update_ = std::make_unique<FirmwareUpdate>(*this, FirmwareUpdate::Controls{ui.firmwareButton});

  connect(connection_bar_.get(), &ConnectionBar::AddedPortsChanged, this, [this](const QStringList& port_names) {
    if (settings_ != nullptr) SaveNetworkPorts(*settings_, port_names);
  });
  // The groups that talk to the unit are usable while the line is open.
  connect(&session_, &Session::StateChanged, this, [this](ConnectionState state) {
    EnableDeviceGroups(state == ConnectionState::kOpen);
    // Closing waited for the port: the window goes once it is closed, out of
    // the session's own call.
    if (closing_ && state == ConnectionState::kClosed)
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
  });
  connect(&session_, &Session::LineLost, this, Guard<const QString&>(*this, [](const QString& message) {
    // The port is already closed, and the window shows it from the
    // session's state: the failure handler only reports the loss.
    throw ComPortError(message.toStdString());
  }));
}

void MainWindow::StartUp() {
  // HandleException is in place from here on: every handler is guarded.
  move(kFirstPosition);
  connection_bar_->RefreshPorts();
  connection_bar_->ShowDisconnected();
  EnableDeviceGroups(session_.IsOpen());
  model_.UseAddress(BusAddress(1));
  RestoreState();
}

// Closing is STOP, then the end: every click given still goes out and has
// its answer time, bounded by quit_close_bound (3 s by default), so that the
// window never lingers. Nothing more can be clicked meanwhile.
void MainWindow::ShutDown() {
  closing_ = true;
  RememberState();
  setEnabled(false);
  session_.Close(session_.timings().quit_close_bound);
  connection_bar_->ShowDisconnected();
}

void MainWindow::RestoreState() {
  if (settings_ == nullptr) return;
  const RememberedState state = LoadRememberedState(*settings_);
  connection_bar_->SetAddedPorts(LoadNetworkPorts(*settings_));
  connection_bar_->SelectPort(state.port);
  if (state.address) model_.UseAddress(BusAddress(*state.address));
  if (state.traffic_view_shown) traffic_log_->ShowTrafficView(true);
  // A position on a screen that is no longer there would hide the window.
  if (state.position && QGuiApplication::screenAt(*state.position + kTitleBarPoint) != nullptr) {
    move(*state.position);
  }
}

void MainWindow::RememberState() {
  if (settings_ == nullptr) return;
  SaveRememberedState(
      *settings_, {connection_bar_->ChosenPort(), model_.address().value(), traffic_log_->TrafficViewShown(), pos()});
}

// No nested loop waits for the port: the close is refused until the
// session reports it closed, and then made again.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) Guard(*this, [this] { ShutDown(); })();
  if (session_.State() != ConnectionState::kClosed) {
    event->ignore();
    return;
  }
  event->accept();
  emit Closed();
}

void MainWindow::Disconnect() { connection_bar_->Disconnect(); }

std::unique_ptr<UnitScanner> MainWindow::MakeScanner() { return std::make_unique<UnitScanner>(session_); }

std::unique_ptr<FirmwareUpdater> MainWindow::MakeFirmwareUpdater() {
  return std::make_unique<FirmwareUpdater>(session_);
}

std::unique_ptr<UnitPresence> MainWindow::MakePresence() { return std::make_unique<UnitPresence>(session_, *this); }

void MainWindow::Reconnect() {
  if (!closing_) session_.Open();
}

void MainWindow::EnableDeviceGroups(bool enabled) {
  for (QGroupBox* group : {ui_->displayGroup, ui_->inputsGroup, ui_->ledsGroup, ui_->outputsGroup, ui_->optionsGroup,
                           ui_->vacuumGroup, ui_->dispenserGroup}) {
    group->setEnabled(enabled);
  }
}

void MainWindow::HandleException(std::exception_ptr failure) {
  if (failure_teller_ != nullptr) {
    failure_teller_->HandleException(failure);
    return;
  }
  QString message;
  bool conversion_error = false;
  try {
    std::rethrow_exception(failure);
  } catch (const NumberConversionError& e) {
    message = QString::fromUtf8(e.what());
    conversion_error = true;
  } catch (const PortOpenError& e) {
    message = WithFullStop(QString::fromUtf8(e.what()));
    const std::optional<PortOpenProblem> problem = DiagnosePortOpen(session_.PortName(), e.error_number());
    if (problem) message += QLatin1Char('\n') + PortOpenHintLine(*problem);
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message = QStringLiteral("Unknown failure");
  }

  connection_bar_->EnableStart();
  desktop_.ErrorBox(this, WithFullStop(message));
  if (conversion_error) {
    desktop_.Beep();
    desktop_.NoticeBox(this, tr("Port COM niedostępny"));
  }
  if (closing_) desktop_.Terminate();
}

}  // namespace kvx
