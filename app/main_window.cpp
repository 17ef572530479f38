#include "app/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include "app/convert_error.h"
#include "app/desktop.h"
#include "connection/com_port.h"
#include "connection/port_list_dialog.h"
#include "panel/number_box.h"
#include "panel/widget_events.h"
#include "ui_main_window.h"

namespace kvx {
namespace {

// The standard error box ends a message with a full stop unless its last
// character already sorts at or before '.', as ')' and '.' do.
QString WithFullStop(const QString& message) {
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

}  // namespace

TMain::TMain(ComPort& com_port, const PortListSource& port_source, Desktop& desktop,
             QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TMain>()),
      com_port_(com_port),
      port_source_(port_source),
      desktop_(desktop),
      numeric_key_filter_(new NumericKeyFilter(this)) {
  ui_->setupUi(this);
  // The window keeps to its visible groups: narrow while "Serwis" is hidden.
  adjustSize();
  Timer.setInterval(100);
  ConnectHandlers();
  Guard<>([this] { FormCreate(); })();
  port_list_dialog_ = std::make_unique<TFormJakieCOM>(*this);
}

TMain::~TMain() = default;

void TMain::FormCreate() {
  // HandleException is in place from here on: every handler is guarded.
  PortNames.clear();
  DeviceNames.clear();
  RefreshPorts();
  ShowDisconnected();
  SlaveAddress = 1;
}

void TMain::FormClose() {
  Closing = true;
  ShowDisconnected();
}

void TMain::closeEvent(QCloseEvent* event) {
  Guard<>([this] { FormClose(); })();
  event->accept();
  emit Closed();
}

void TMain::HandleException(std::exception_ptr failure) {
  QString message;
  bool conversion_error = false;
  try {
    std::rethrow_exception(failure);
  } catch (const EConvertError& e) {
    message = QString::fromUtf8(e.what());
    conversion_error = true;
  } catch (const std::exception& e) {
    message = QString::fromUtf8(e.what());
  } catch (...) {
    message = QStringLiteral("Unknown failure");
  }

  ui_->Button_polacz->setEnabled(true);
  desktop_.ErrorBox(this, WithFullStop(message));
  if (conversion_error) {
    desktop_.Beep();
    desktop_.MessageBox(this, QStringLiteral("Port COM niedostępny"));
  }
  if (Closing) {
    desktop_.Terminate();
    QCoreApplication::processEvents();
    return;
  }
  // A failure that took the port away (a port switch that could not open
  // the new port, a line that was lost) must not leave "POŁĄCZONY" shown.
  if (shown_connected_ && !com_port_.Connected()) ShowDisconnected();
}

void TMain::WatchNumberBox(QLineEdit* box, std::function<void()> exit_handler) {
  box->installEventFilter(numeric_key_filter_);
  LimitTypingOnly(box);
  new EventHook(box, QEvent::FocusOut, Guard<>(std::move(exit_handler)));
}

// Every handler of the main window is connected here, each through the one
// exception wrapper.
void TMain::ConnectHandlers() {
  Ui::TMain& ui = *ui_;
  const auto on_click = [this](QAbstractButton* button, void (TMain::*handler)()) {
    connect(button, &QAbstractButton::clicked, this, Guard<>([this, handler] { (this->*handler)(); }));
  };
  const auto on_panel_click = [this](QWidget* panel, std::function<void()> handler) {
    new EventHook(panel, QEvent::MouseButtonRelease, Guard<>(std::move(handler)));
  };

  connect(&Timer, &QTimer::timeout, this, Guard<>([this] { TimerTimer(); }));
  connect(&com_port_, &ComPort::RxChar, this, Guard<int>([this](int count) { ComPortRxChar(count); }));
  connect(&com_port_, &ComPort::LineLost, this,
          Guard<const QString&>([this](const QString& message) { LineLost(message); }));

  on_click(ui.Button_polacz, &TMain::Button_polaczClick);
  on_click(ui.Button_rozlacz, &TMain::Button_rozlaczClick);
  on_click(ui.Button1, &TMain::Button1Click);
  connect(ui.ComCombo, &QComboBox::activated, this, Guard<int>([this](int index) { ComComboChange(index); }));

  on_click(ui.ButtonCoLed, &TMain::ButtonCoLedClick);
  on_click(ui.ButtonUstawCyfra, &TMain::ButtonUstawCyfraClick);
  WatchNumberBox(ui.EditCyfra, [this] { EditCyfraExit(); });

  on_click(ui.Button9, &TMain::Button9Click);
  const std::array<QWidget*, 8> leds = LedPanels();
  for (int n = 1; n <= 8; ++n) on_panel_click(leds[static_cast<size_t>(n - 1)], [this, n] { LedPanelClick(n); });
  on_click(ui.Button7, &TMain::Button7Click);
  on_panel_click(ui.PanelPK1, [this] { OutputPanelClick(OutputPK1, ui_->PanelPK1); });
  on_panel_click(ui.PanelPK2, [this] { OutputPanelClick(OutputPK2, ui_->PanelPK2); });
  on_panel_click(ui.PanelZAL, [this] { OutputPanelClick(Output12V, ui_->PanelZAL); });
  on_click(ui.Button8, &TMain::Button8Click);

  WatchNumberBox(ui.EditAdr, [this] { EditAdrExit(); });
  on_click(ui.Button4, &TMain::Button4Click);
  on_click(ui.Button3, &TMain::Button3Click);
  on_click(ui.Button13, &TMain::Button13Click);
  on_click(ui.Button12, &TMain::Button12Click);
  // Unticking by code runs the handler too, as the automatic reading expects.
  connect(ui.AutoBox, &QCheckBox::toggled, this, Guard<bool>([this](bool) { AutoBoxClick(); }));
  on_click(ui.BoxSerwis, &TMain::BoxSerwisClick);
  WatchNumberBox(ui.EditImpuls, [this] { EditImpulsExit(); });
  on_click(ui.Button5, &TMain::Button5Click);
  on_click(ui.ButtonFirmware, &TMain::ButtonFirmwareClick);

  on_click(ui.Button2, &TMain::Button2Click);
}

}  // namespace kvx
