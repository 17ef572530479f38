#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "registers/bus_address.h"
#include "session/unit_scanner.h"
#include "widgets/stale_look.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPoint;
class QProgressDialog;
class QPushButton;

namespace kvx {

class GroupHost;

// "Opcje" and "Odkurzacz": "Adres:" is the bus address the tool talks to,
// "Zmiana adresu" gives the unit a new one, "RESET" restarts the unit,
// "Odczytaj" and "Zmien" read and set the operating mode, "Automatyczny
// odczyt stanu" reads the display every 200 ms, and "Odkurzacz"'s read
// shows the display's registers in the digits.
class Options : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QLineEdit* addressBox;
    QPushButton* changeAddressButton;
    QPushButton* resetButton;
    QPushButton* readModeButton;
    QPushButton* writeModeButton;
    QComboBox* modeBox;
    QLabel* firmwareVersionLabel;
    QCheckBox* autoReadBox;
    QLineEdit* vacuumPulseBox;
    QPushButton* readVacuumButton;
  };

  Options(GroupHost& host, const Controls& controls);

 private:
  void TakeAddress();
  void ShowAddress(BusAddress address);
  // What the model knows of the version and the mode: the mode when the unit
  // just gave it, the version and the look always.
  void ShowDevice(bool value_read);
  void ChangeAddress();
  void ResetUnit();
  void ReadMode();
  void WriteMode();
  void SwitchAutoRead();
  void TakePulses();
  void ReadVacuum();
  // "Znajdź urządzenie", first in the context menu of "Adres:": asks every
  // address once, with progress, and takes the one unit that answers.
  void ShowAddressMenu(const QPoint& at);
  void FindUnit();
  void ShowScanProgress(int asked, int total);
  void EndScan(ScanEnd end);

  GroupHost& host_;
  Controls c_;
  StaleLook look_;
  std::unique_ptr<UnitScanner> scanner_;
  QPointer<QProgressDialog> scan_progress_;
};

}  // namespace kvx
