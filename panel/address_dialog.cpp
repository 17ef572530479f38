#include "panel/address_dialog.h"

#include "session/session.h"
#include "registers/register_map.h"
#include "ui_address_dialog.h"
#include "widgets/convert_error.h"
#include "widgets/group_host.h"
#include "widgets/number_box.h"

namespace kvx {

TFAdres::TFAdres(GroupHost& host, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFAdres>()), host_(host) {
  ui_->setupUi(this);
  WatchNumberBox(host_, ui_->EditAdres, [this] { TakeCurrentAddress(); });
  WatchNumberBox(host_, ui_->EditNAdres, [this] { TakeNewAddress(); });
  connect(ui_->Button1, &QPushButton::clicked, this, Guard(host_, [this] { SendNewAddress(); }));
  Guard(host_, [this] { FormCreate(); })();
}

TFAdres::~TFAdres() = default;

void TFAdres::FormCreate() { ui_->EditAdres->setText(QString::number(host_.session().SlaveAddress())); }

// Neither box's value is used on leaving it: the request reads EditNAdres.
void TFAdres::TakeCurrentAddress() { ApplyNumberBoxExit(ui_->EditAdres, QStringLiteral("1"), true); }

void TFAdres::TakeNewAddress() { ApplyNumberBoxExit(ui_->EditNAdres, QStringLiteral("2"), true); }

void TFAdres::SendNewAddress() {
  const int new_address = StrToInt(ui_->EditNAdres->text());
  host_.session().SendRequest(kWriteMultipleRegisters, DeviceRegister,
                              WritePayload(AddressChangeCommand(new_address)));
  close();
}

}  // namespace kvx
