#include "connection/connection_bar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "connection/port_box_text.h"
#include "connection/port_list_dialog.h"
#include "session/connection.h"
#include "session/line_account_text.h"
#include "session/network_com_port.h"
#include "session/port_list.h"
#include "session/unit_model.h"
#include "widgets/colors.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {

ConnectionBar::ConnectionBar(GroupHost& host, const PortListSource& port_source, const Controls& controls)
    : host_(host),
      port_source_(port_source),
      c_(controls),
      port_list_dialog_(std::make_unique<PortListDialog>(*this, host, c_.portListButton->window())) {
  connect(c_.startButton, &QPushButton::clicked, this, Guard(host_, [this] { Connect(); }));
  connect(c_.stopButton, &QPushButton::clicked, this, Guard(host_, [this] { Disconnect(); }));
  connect(c_.portListButton, &QPushButton::clicked, this, Guard(host_, [this] { ShowPortList(); }));
  connect(c_.portBox, &QComboBox::activated, this, Guard<int>(host_, [this](int) { ChoosePort(); }));
  // The box is narrow: a network port shows its host and port, and every
  // name is read whole from the tooltip and the list.
  new PortBoxPainter(c_.portBox);
  connect(c_.portBox, &QComboBox::currentIndexChanged, this,
          [this](int index) { c_.portBox->setToolTip(index >= 0 ? c_.portBox->currentText() : QString()); });
  connect(&host_.connection(), &Connection::StateChanged, this,
          Guard<ConnectionState>(host_, [this](ConnectionState state) { ShowState(state); }));
  connect(&host_.connection(), &Connection::SilenceChanged, this,
          Guard<bool>(host_, [this](bool silent) { ShowSilence(silent); }));
  // While the unit is silent, the tooltip says what the last request left
  // unanswered showed.
  connect(&host_.connection(), &Connection::Traffic, this,
          Guard<const TrafficEvent&>(host_, [this](const TrafficEvent& event) {
            if (event.kind == TrafficKind::kUnanswered && silent_) c_.statusBox->setToolTip(SilenceTip());
          }));
  // The box's own context menu: the bar keeps its controls where they are.
  auto* add_network_port = new QAction(tr("Dodaj port sieciowy..."), c_.portBox);
  c_.portBox->addAction(add_network_port);
  c_.portBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(add_network_port, &QAction::triggered, this, Guard(host_, [this] { AddNetworkPort(); }));
  ShowState(host_.connection().State());
}

ConnectionBar::~ConnectionBar() = default;

void ConnectionBar::Connect() {
  Connection& line = host_.connection();
  if (c_.portBox->currentIndex() >= 0) line.Open();
  // Drawn again when START finds the line open already.
  ShowState(line.State());
  // A network port connects in the background: the unit is read once it has.
  refresh_when_open_ = line.State() == ConnectionState::kOpening;
  if (!line.IsOpen()) return;
  host_.model().Refresh();
}

// Answers still on their way are received and applied while the port stays
// open a second longer; a START meanwhile takes the port over.
void ConnectionBar::Disconnect() {
  host_.connection().Close(std::nullopt);
  ShowDisconnected();
}

void ConnectionBar::ShowDisconnected() { ShowState(host_.connection().State()); }

// The session keeps the state; the bar only draws it.
void ConnectionBar::ShowState(ConnectionState state) {
  const bool connected = state == ConnectionState::kOpen;
  silent_ = false;
  c_.statusBox->setText(connected ? tr("POŁĄCZONY") : tr("ROZŁĄCZONY"));
  c_.statusBox->setToolTip(QString());
  SetColor(c_.statusBox, ColorRole::kBox, connected ? kConnectedColor : kDisconnectedColor);
  ShowStart(StartOffer::kLineState, state);
  if (state != ConnectionState::kOpening && std::exchange(refresh_when_open_, false) && connected) {
    host_.model().Refresh();
  }
}

void ConnectionBar::ShowSilence(bool silent) {
  silent_ = silent;
  if (!host_.connection().IsOpen()) return;
  // The whole text does not fit the box: it is the short one's tooltip.
  c_.statusBox->setText(silent ? tr("BRAK ODP.") : tr("POŁĄCZONY"));
  c_.statusBox->setToolTip(silent ? SilenceTip() : QString());
  SetColor(c_.statusBox, ColorRole::kBox, silent ? kSilentColor : kConnectedColor);
}

// "BRAK ODPOWIEDZI", and on the next line why.
QString ConnectionBar::SilenceTip() const {
  const std::optional<LineStatistics::Unanswered>& last = host_.connection().Statistics().last_unanswered();
  if (!last) return tr("BRAK ODPOWIEDZI");
  return tr("BRAK ODPOWIEDZI") + QLatin1Char('\n') + UnansweredText(last->account, last->asked, tr("„Adres:”"));
}

void ConnectionBar::EnableStart() { ShowStart(StartOffer::kAfterFailure, host_.connection().State()); }

// The one place START's enabling is decided. Drawn from the line's state it
// is offered while disconnected, also during the close wait; until a
// connect ends, STOP or another port is the way out. A failure offers it
// again whatever the state, and so does a port chosen unless it is
// connecting: START then reads the unit again. A port list without a port
// to choose withholds it until the line is drawn again.
void ConnectionBar::ShowStart(StartOffer offer, ConnectionState state) {
  bool offered = false;
  switch (offer) {
    case StartOffer::kLineState:
      offered = state == ConnectionState::kClosed || state == ConnectionState::kClosing;
      break;
    case StartOffer::kAfterFailure:
      offered = true;
      break;
    case StartOffer::kPortChosen:
      offered = state != ConnectionState::kOpening;
      break;
    case StartOffer::kNoPortListed:
      offered = false;
      break;
  }
  c_.startButton->setEnabled(offered);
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
  // The list opens wider than the box: every name in it is read whole.
  target->view()->setMinimumWidth(target->view()->sizeHintForColumn(0) + target->view()->frameWidth() * 2);
}

void ConnectionBar::RefreshPorts() {
  ShowStart(StartOffer::kNoPortListed, host_.connection().State());
  ListSerialPorts(c_.portBox);
  const QString first = c_.portBox->count() > 0 ? c_.portBox->itemText(0) : QString();
  if (first.isEmpty()) return;
  c_.portBox->setCurrentIndex(0);
  host_.connection().SwitchPort(first);
  ShowStart(StartOffer::kPortChosen, host_.connection().State());
}

void ConnectionBar::SelectPort(const QString& port_name) {
  const int index = static_cast<int>(port_names_.indexOf(port_name));
  if (port_name.isEmpty() || index < 0) return;
  c_.portBox->setCurrentIndex(index);
  ChoosePort();
}

QString ConnectionBar::ChosenPort() const {
  return c_.portBox->currentIndex() >= 0 ? c_.portBox->currentText() : QString();
}

void ConnectionBar::SetAddedPorts(const QStringList& port_names) {
  added_ports_ = port_names;
  const QString chosen = ChosenPort();
  ListSerialPorts(c_.portBox);
  c_.portBox->setCurrentIndex(static_cast<int>(port_names_.indexOf(chosen)));
}

void ConnectionBar::AddNetworkPort() {
  QWidget* window = c_.portBox->window();
  // A mistyped address keeps the dialog open with the text, to be mended.
  const auto refusal = [](const QString& typed) {
    if (typed.isEmpty() || ParseNetworkPortName(typed)) return QString();
    return tr("Nieprawidłowy adres portu sieciowego: %1. Wpisz tcp://HOST:PORT albo rfc2217://HOST:PORT.").arg(typed);
  };
  const QString name = host_.desktop()
                           .AskText(window, tr("Adres portu sieciowego (tcp://HOST:PORT albo rfc2217://HOST:PORT):"),
                                    QStringLiteral("tcp://"), refusal)
                           .trimmed();
  if (name.isEmpty() || !ParseNetworkPortName(name)) return;
  if (!added_ports_.contains(name)) {
    added_ports_ << name;
    emit AddedPortsChanged(added_ports_);
  }
  const QString chosen = ChosenPort();
  ListSerialPorts(c_.portBox);
  c_.portBox->setCurrentIndex(static_cast<int>(port_names_.indexOf(chosen)));
  // Chosen as a click in the box would.
  SelectPort(name);
}

void ConnectionBar::ShowPortList() {
  PortListDialog& dialog = *port_list_dialog_;
  dialog.show();
  dialog.ClearLists();
  RefreshPorts();
  dialog.FillLists(port_names_, device_names_);
}

void ConnectionBar::ChoosePort() {
  if (c_.portBox->currentIndex() < 0) return;
  // The port that is connecting, chosen again, goes on connecting.
  ShowStart(StartOffer::kPortChosen, host_.connection().State());
  host_.connection().SwitchPort(c_.portBox->currentText());
}

}  // namespace kvx
