#include "connection/connection_bar.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "connection/port_list_dialog.h"
#include "registers/register_map.h"
#include "session/network_com_port.h"
#include "session/port_list.h"
#include "session/session.h"
#include "widgets/colors.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {

ConnectionBar::ConnectionBar(GroupHost& host, const PortListSource& port_source, const Controls& controls)
    : host_(host),
      port_source_(port_source),
      c_(controls),
      port_list_dialog_(std::make_unique<TFormJakieCOM>(*this, host, c_.Button1->window())) {
  connect(c_.Button_polacz, &QPushButton::clicked, this, Guard(host_, [this] { Connect(); }));
  connect(c_.Button_rozlacz, &QPushButton::clicked, this, Guard(host_, [this] { Disconnect(); }));
  connect(c_.Button1, &QPushButton::clicked, this, Guard(host_, [this] { ShowPortList(); }));
  connect(c_.ComCombo, &QComboBox::activated, this, Guard<int>(host_, [this](int) { ChoosePort(); }));
  // The box is narrow: a long port name is read whole from its tooltip.
  connect(c_.ComCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
    c_.ComCombo->setToolTip(index >= 0 ? c_.ComCombo->currentText() : QString());
  });
  connect(&host_.session(), &Session::SilenceChanged, this,
          Guard<bool>(host_, [this](bool silent) { ShowSilence(silent); }));
  // The box's own context menu: the bar keeps its controls where they are.
  auto* add_network_port = new QAction(tr("Dodaj port sieciowy..."), c_.ComCombo);
  c_.ComCombo->addAction(add_network_port);
  c_.ComCombo->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(add_network_port, &QAction::triggered, this, Guard(host_, [this] { AddNetworkPort(); }));
}

ConnectionBar::~ConnectionBar() = default;

void ConnectionBar::Connect() {
  Session& session = host_.session();
  if (c_.ComCombo->currentIndex() >= 0) session.Open();
  if (!session.IsOpen()) return;
  ShowConnected();
  session.SendRequest(kReadHoldingRegisters, DeviceRegister, ReadPayload(kOneRegister));
  // The window starts from the unit's own LEDs, outputs and inputs: a write
  // of a group then keeps what was already on.
  session.SendRequest(kReadHoldingRegisters, LedRegister, ReadPayload(kStateReadQuantity));
}

void ConnectionBar::Disconnect() {
  SetColor(c_.Edit_logon, ColorRole::Box, clRed);
  c_.Edit_logon->setText(tr("ROZŁĄCZONY"));
  ShowDisconnected();
}

void ConnectionBar::ShowConnected() { ApplyConnectionState(true); }

void ConnectionBar::ShowDisconnected() {
  ApplyConnectionState(false);
  ClosePort();
}

// Answers still on their way are received and applied while the port stays
// open a second longer; a START meanwhile takes the port over.
void ConnectionBar::ClosePort() { host_.session().Close(); }

void ConnectionBar::ApplyConnectionState(bool connected) {
  shown_connected_ = connected;
  c_.Edit_logon->setText(connected ? tr("POŁĄCZONY") : tr("ROZŁĄCZONY"));
  c_.Edit_logon->setToolTip(QString());
  SetColor(c_.Edit_logon, ColorRole::Box, connected ? clLime : clRed);
  emit ConnectionShown(connected);
  c_.Button_polacz->setEnabled(!connected);
}

void ConnectionBar::ShowSilence(bool silent) {
  if (!shown_connected_) return;
  // The whole text does not fit the box: it is the short one's tooltip.
  c_.Edit_logon->setText(silent ? tr("BRAK ODP.") : tr("POŁĄCZONY"));
  c_.Edit_logon->setToolTip(silent ? tr("BRAK ODPOWIEDZI") : QString());
  SetColor(c_.Edit_logon, ColorRole::Box, silent ? clOrange : clLime);
}

void ConnectionBar::EnableStart() { c_.Button_polacz->setEnabled(true); }

void ConnectionBar::ShowDisconnectedIfPortLost() {
  // A failure that took the port away (a port switch that could not open
  // the new port, a line that was lost) must not leave "POŁĄCZONY" shown.
  if (shown_connected_ && !host_.session().IsOpen()) ShowDisconnected();
}

void ConnectionBar::ListSerialPorts(QComboBox* target) {
  const std::optional<std::vector<PortEntry>> ports = port_source_.List();
  // An unavailable list replaces nothing.
  if (!ports) return;
  port_names_.clear();
  device_names_.clear();
  for (const PortEntry& port : *ports) {
    device_names_ << port.device_name;
    port_names_ << port.port_name;
  }
  for (const QString& added : added_ports_) {
    if (port_names_.contains(added)) continue;
    device_names_ << added;
    port_names_ << added;
  }
  target->clear();
  target->addItems(port_names_);
  target->setCurrentIndex(-1);
}

void ConnectionBar::RefreshPorts() {
  c_.Button_polacz->setEnabled(false);
  ListSerialPorts(c_.ComCombo);
  const QString first = c_.ComCombo->count() > 0 ? c_.ComCombo->itemText(0) : QString();
  if (first.isEmpty()) return;
  c_.ComCombo->setCurrentIndex(0);
  host_.session().SwitchPort(first);
  c_.Button_polacz->setEnabled(true);
}

void ConnectionBar::SelectPort(const QString& port_name) {
  const int index = static_cast<int>(port_names_.indexOf(port_name));
  if (port_name.isEmpty() || index < 0) return;
  c_.ComCombo->setCurrentIndex(index);
  ChoosePort();
}

QString ConnectionBar::ChosenPort() const {
  return c_.ComCombo->currentIndex() >= 0 ? c_.ComCombo->currentText() : QString();
}

void ConnectionBar::SetAddedPorts(const QStringList& port_names) {
  added_ports_ = port_names;
  const QString chosen = ChosenPort();
  ListSerialPorts(c_.ComCombo);
  c_.ComCombo->setCurrentIndex(static_cast<int>(port_names_.indexOf(chosen)));
}

void ConnectionBar::AddNetworkPort() {
  QWidget* window = c_.ComCombo->window();
  const QString name =
      host_.desktop()
          .AskText(window, tr("Adres portu sieciowego (tcp://HOST:PORT albo rfc2217://HOST:PORT):"),
                   QStringLiteral("tcp://"))
          .trimmed();
  if (name.isEmpty()) return;
  if (!ParseNetworkPortName(name)) {
    host_.desktop().ErrorBox(
        window, tr("Nieprawidłowy adres portu sieciowego: %1. Wpisz tcp://HOST:PORT albo rfc2217://HOST:PORT.")
                    .arg(name));
    return;
  }
  if (!added_ports_.contains(name)) {
    added_ports_ << name;
    emit AddedPortsChanged(added_ports_);
  }
  const QString chosen = ChosenPort();
  ListSerialPorts(c_.ComCombo);
  c_.ComCombo->setCurrentIndex(static_cast<int>(port_names_.indexOf(chosen)));
  // Chosen as a click in the box would.
  SelectPort(name);
}

void ConnectionBar::ShowPortList() {
  TFormJakieCOM& dialog = *port_list_dialog_;
  dialog.show();
  dialog.ClearLists();
  RefreshPorts();
  dialog.FillLists(port_names_, device_names_);
}

void ConnectionBar::ChoosePort() {
  if (c_.ComCombo->currentIndex() < 0) return;
  c_.Button_polacz->setEnabled(true);
  const QString port_name = c_.ComCombo->currentText();
  // Another unit, perhaps: what the window shows is no longer its state.
  if (shown_connected_ && port_name != host_.session().PortName()) emit PortSwitched();
  host_.session().SwitchPort(port_name);
}

}  // namespace kvx
