#include "panel/address_dialog.h"

#include "app/convert_error.h"
#include "app/main_window.h"
#include "panel/number_box.h"
#include "panel/register_map.h"
#include "panel/widget_events.h"
#include "ui_address_dialog.h"

namespace kvx {

TFAdres::TFAdres(TMain& main) : QDialog(&main), ui_(std::make_unique<Ui::TFAdres>()), main_(main) {
  ui_->setupUi(this);
  main_.WatchNumberBox(ui_->EditAdres, [this] { EditAdresExit(); });
  main_.WatchNumberBox(ui_->EditNAdres, [this] { EditNAdresExit(); });
  connect(ui_->Button1, &QPushButton::clicked, this, main_.Guard<>([this] { Button1Click(); }));
  main_.Guard<>([this] { FormCreate(); })();
}

TFAdres::~TFAdres() = default;

void TFAdres::FormCreate() { ui_->EditAdres->setText(QString::number(main_.SlaveAddress)); }

// Neither box's value is used on leaving it: the request reads EditNAdres.
void TFAdres::EditAdresExit() { ApplyNumberBoxExit(ui_->EditAdres, QStringLiteral("1"), true); }

void TFAdres::EditNAdresExit() { ApplyNumberBoxExit(ui_->EditNAdres, QStringLiteral("2"), true); }

void TFAdres::Button1Click() {
  main_.RegisterAddress = DeviceRegister;
  const int new_address = StrToInt(ui_->EditNAdres->text());
  main_.SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(AddressChangeCommand(new_address)));
  close();
}

}  // namespace kvx
