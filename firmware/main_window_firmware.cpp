// The main window's side of a firmware update: the bootloader frames on the
// port and the dialog, a fresh one for each opening.
#include <QByteArray>

#include "app/colors.h"
#include "app/main_window.h"
#include "connection/com_port.h"
#include "connection/qt_bytes.h"
#include "firmware/boot_frame.h"
#include "firmware/firmware_dialog.h"

namespace kvx {

void TMain::SendBootFrame(uint8_t command, std::span<const uint8_t> payload) {
  TxFrame = BuildBootFrame(command, payload);
  com_port_.WriteStr(ToQByteArray(TxFrame));
  LogTraffic(QStringLiteral("TX: "), clRed, TxFrame);
}

void TMain::ButtonFirmwareClick() {
  // No automatic reads may go out during an update.
  StopAutoRead();
  TFboot dialog(*this);
  dialog.exec();
}

}  // namespace kvx
