#include "firmware/firmware_update.h"

#include <QPushButton>

#include "firmware/firmware_dialog.h"
#include "session/unit_model.h"
#include "widgets/group_host.h"

namespace kvx {

FirmwareUpdate::FirmwareUpdate(GroupHost& host, const Controls& controls) : host_(host), c_(controls) {
  connect(c_.firmwareButton, &QPushButton::clicked, this, Guard(host_, [this] { OpenDialog(); }));
}

void FirmwareUpdate::OpenDialog() {
  FirmwareDialog dialog(host_, chosen_, c_.firmwareButton->window());
  dialog.exec();
}

}  // namespace kvx
