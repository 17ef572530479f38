#include "firmware/firmware_update.h"

#include <QPushButton>

#include "firmware/firmware_dialog.h"
#include "session/unit_model.h"
#include "widgets/group_host.h"

namespace kvx {

FirmwareUpdate::FirmwareUpdate(GroupHost& host, const Controls& controls)
    : host_(host), c_(controls), read_back_(host, controls.firmwareButton->window()) {
  connect(c_.firmwareButton, &QPushButton::clicked, this, Guard(host_, [this] { OpenDialog(); }));
}

void FirmwareUpdate::OpenDialog() {
  // No automatic read goes out while the file is chosen; Start's lease of
  // the line keeps every other request off it during the transfer.
  host_.model().StopAutoRead();
  FirmwareDialog dialog(host_, chosen_, c_.firmwareButton->window());
  connect(&dialog, &FirmwareDialog::UpdateDone, &read_back_, Guard(host_, [this] { read_back_.Start(); }));
  dialog.exec();
}

}  // namespace kvx
