#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>

#include "registers/response_decision.h"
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

  // Talks to the unit at this address from now on, shown in "Adres:": the
  // unit acknowledged its new address, or the window starts on the last one.
  void UseAddress(uint8_t new_address);
  void ShowDevice(const DeviceReading& reading);
  // A new connection: the version is not known until it is read.
  void ForgetFirmwareVersion();
  void MarkStale();

 private:
  void TakeAddress();
  void ChangeAddress();
  void ResetUnit();
  void ReadMode();
  void WriteMode();
  void SwitchAutoRead();
  void TakePulses();
  void ReadVacuum();
  // "Znajdź urządzenie" in the context menu of "Adres:": asks every address
  // once, with progress, and takes the one unit that answers.
  void ShowAddressMenu(const QPoint& at);
  void FindUnit();
  void ShowScanProgress(int asked, int total);
  void EndScan(ScanEnd end);

  GroupHost& host_;
  Controls c_;
  StaleLook look_;
  UnitScanner scanner_;
  QPointer<QProgressDialog> scan_progress_;
};

}  // namespace kvx
