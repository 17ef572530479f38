#pragma once

#include <QObject>

#include "firmware/chosen_firmware.h"

class QPushButton;

namespace kvx {

class GroupHost;

// "Zmiana Firmware": opens the firmware dialog, a fresh one each time, with
// the file chosen last still chosen.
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
};

}  // namespace kvx
