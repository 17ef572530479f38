#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvx {

class GroupHost;
enum class ConnectionState;
class PortListSource;
class PortListDialog;

// The top bar: "COM?" lists the serial ports (also in "Porty COM"), the box
// beside it picks one, START connects, STOP disconnects, and the status shows
// "POŁĄCZONY" on lime or "ROZŁĄCZONY" on red, and "BRAK ODP." on orange
// (the whole "BRAK ODPOWIEDZI" in its tooltip, and why) while connected to a
// unit that does not answer. The port box's tooltip names the chosen port
// whole.
class ConnectionBar : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QPushButton* portListButton;
    QComboBox* portBox;
    QLineEdit* statusBox;
    QPushButton* startButton;
    QPushButton* stopButton;
  };

  ConnectionBar(GroupHost& host, const PortListSource& port_source, const Controls& controls);
  ~ConnectionBar() override;

  // Fills the port box from the system's list and opens nothing: the first
  // port is only chosen.
  void RefreshPorts();
  const QStringList& PortNames() const { return port_names_; }
  // Chooses the port as a click in the box would, when it is listed.
  void SelectPort(const QString& port_name);
  // The port chosen in the box; empty when none is.
  QString ChosenPort() const;
  const QStringList& DeviceNames() const { return device_names_; }
  // Network ports the technician added (the port box's context menu),
  // listed after the system's. Setting them lists them at once and keeps the
  // port chosen.
  const QStringList& AddedPorts() const { return added_ports_; }
  void SetAddedPorts(const QStringList& port_names);

  // Draws the line as the session has it once a close has begun: the
  // status, and START offered. It closes nothing: whoever decides to
  // disconnect closes the line through the session.
  void ShowDisconnected();
  // What STOP does: the session stops the automatic reading and closes the
  // port a second later, or once every request given has gone out and had
  // its answer time.
  void Disconnect();
  // After a failure: START is offered again, connected or not.
  void EnableStart();

 signals:
  // A network port was added: the list to keep for the next start.
  void AddedPortsChanged(const QStringList& port_names);

 private:
  // What START's offer follows: the line's state as it is drawn, or what
  // came after, until the line is drawn again.
  enum class StartOffer { kLineState, kAfterFailure, kPortChosen, kNoPortListed };

  void ShowState(ConnectionState state);
  void ShowStart(StartOffer offer, ConnectionState state);
  void ShowSilence(bool silent);
  QString SilenceTip() const;
  void Connect();
  void ShowPortList();
  void ChoosePort();
  void ListSerialPorts(QComboBox* target);
  void AddNetworkPort();

  GroupHost& host_;
  const PortListSource& port_source_;
  Controls c_;
  std::unique_ptr<PortListDialog> port_list_dialog_;
  QStringList port_names_;
  QStringList device_names_;
  QStringList added_ports_;
  bool refresh_when_open_ = false;  // START while the port connects
  bool silent_ = false;             // "BRAK ODP." shown
};

}  // namespace kvx
