#include "panel/options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "session/session.h"
#include "panel/address_dialog.h"
#include "registers/register_map.h"
#include "widgets/convert_error.h"
#include "widgets/group_host.h"
#include "widgets/item_index.h"
#include "widgets/number_box.h"

namespace kvx {

Options::Options(GroupHost& host, const Controls& controls) : host_(host), c_(controls) {
  WatchNumberBox(host_, c_.EditAdr, [this] { TakeAddress(); });
  connect(c_.Button4, &QPushButton::clicked, this, Guard(host_, [this] { ChangeAddress(); }));
  connect(c_.Button3, &QPushButton::clicked, this, Guard(host_, [this] { ResetUnit(); }));
  connect(c_.Button13, &QPushButton::clicked, this, Guard(host_, [this] { ReadMode(); }));
  connect(c_.Button12, &QPushButton::clicked, this, Guard(host_, [this] { WriteMode(); }));
  // Unticking by code runs the handler too, as the automatic reading expects.
  connect(c_.AutoBox, &QCheckBox::toggled, this, Guard<bool>(host_, [this](bool) { SwitchAutoRead(); }));
  WatchNumberBox(host_, c_.EditImpuls, [this] { TakePulses(); });
  connect(c_.Button5, &QPushButton::clicked, this, Guard(host_, [this] { ReadVacuum(); }));
  // The session stops the reading for a command, STOP or a lost line: the
  // box follows.
  connect(&host_.session(), &Session::AutoReadStopped, this, [this] { c_.AutoBox->setChecked(false); });
}

void Options::TakeAddress() {
  ApplyNumberBoxExit(c_.EditAdr, QStringLiteral("1"), true);
  host_.session().SetSlaveAddress(static_cast<uint8_t>(StrToInt(c_.EditAdr->text()) & 0xFF));
}

void Options::UseAddress(uint8_t new_address) {
  c_.EditAdr->setText(QString::number(new_address));
  host_.session().SetSlaveAddress(new_address);
}

void Options::ChangeAddress() {
  // No automatic read may slip in while the dialog is open.
  host_.session().StopAutoRead();
  TFAdres dialog(host_, c_.Button4->window());
  dialog.exec();
}

void Options::ResetUnit() {
  host_.session().SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(ResetCommand()));
  // The unit restarts: talk to it again only after a new START.
  host_.Disconnect();
}

void Options::ReadMode() {
  host_.session().SendRequest(kReadHoldingRegisters, DeviceRegister, ReadPayload(kOneRegister));
}

void Options::WriteMode() {
  host_.session().SendRequest(kWriteMultipleRegisters, DeviceRegister,
                              WritePayload(ModeCommand(ItemIndex(c_.ComboTryb))));
}

void Options::TakePulses() { ApplyNumberBoxExit(c_.EditImpuls, QStringLiteral("1"), true); }

void Options::ReadVacuum() {
  // Leaves the automatic reading running; the answer lands in the display.
  host_.session().SendRequest(kReadHoldingRegisters, DisplayRegister, ReadPayload(kVacuumReadQuantity),
                              RequestKind::kSideRead);
}

void Options::ShowDevice(const DeviceReading& reading) {
  c_.Labelfirmware->setText(QString::fromStdString(reading.firmware_version));
  // A mode the list does not have leaves the box with no item.
  c_.ComboTryb->setCurrentIndex(reading.mode_index < c_.ComboTryb->count() ? reading.mode_index : -1);
}

void Options::SwitchAutoRead() {
  if (c_.AutoBox->isChecked()) {
    host_.session().StartAutoRead();
  } else {
    host_.session().StopAutoRead();
  }
}

}  // namespace kvx
