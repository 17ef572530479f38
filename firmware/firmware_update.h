#pragma once

#include <QObject>

#include "firmware/chosen_firmware.h"
#include "firmware/unit_read_back.h"

class QPushButton;

namespace kvx {

class GroupHost;

// "Zmiana Firmware": stops the automatic reading and opens the firmware
// dialog, a fresh one each time, with the file chosen last still chosen.
// After a done update the unit is read back.
class FirmwareUpdate : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QPushButton* firmwareButton;
  };

  FirmwareUpdate(GroupHost& host, const Controls& controls);

 private:
  void OpenDialog();

  GroupHost& host_;
  Controls c_;
  ChosenFirmware chosen_;
  UnitReadBack read_back_;
};

}  // namespace kvx
