// "Opcje" and "Odkurzacz": the slave address, the unit's address change,
// reset, the operating mode and the automatic reading switch.
#include <QComboBox>
#include <QLineEdit>

#include "app/convert_error.h"
#include "app/main_window.h"
#include "panel/address_dialog.h"
#include "panel/item_index.h"
#include "panel/number_box.h"
#include "panel/register_map.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::Button3Click() {
  StopAutoRead();
  RegisterAddress = DeviceRegister;
  SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(ResetCommand()));
  // The unit restarts: talk to it again only after a new START.
  Disconnect();
}

void TMain::Button4Click() {
  StopAutoRead();
  TFAdres dialog(*this);
  dialog.exec();
}

void TMain::Button13Click() {
  StopAutoRead();
  RegisterAddress = DeviceRegister;
  SendRequest(kReadHoldingRegisters, DeviceRegister, ReadPayload(kOneRegister));
}

void TMain::Button12Click() {
  StopAutoRead();
  RegisterAddress = DeviceRegister;
  SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(ModeCommand(ItemIndex(ui_->ComboTryb))));
}

void TMain::Button5Click() {
  // Leaves the automatic reading running; the answer lands in the display.
  RegisterAddress = DisplayRegister;
  SendRequest(kReadHoldingRegisters, DisplayRegister, ReadPayload(kVacuumReadQuantity));
}

void TMain::EditAdrExit() {
  ApplyNumberBoxExit(ui_->EditAdr, QStringLiteral("1"), true);
  SlaveAddress = static_cast<uint8_t>(StrToInt(ui_->EditAdr->text()) & 0xFF);
}

void TMain::EditImpulsExit() { ApplyNumberBoxExit(ui_->EditImpuls, QStringLiteral("1"), true); }

}  // namespace kvx
