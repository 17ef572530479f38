#include "panel/address_dialog.h"

#include "session/unit_model.h"
#include "ui_address_dialog.h"
#include "widgets/convert_error.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"
#include "widgets/number_box.h"
#include "widgets/widget_events.h"

namespace kvx {

AddressDialog::AddressDialog(GroupHost& host, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::AddressDialog>()), host_(host) {
  ui_->setupUi(this);
  new EnterPressesFocusedButton(this);
  WatchNumberBox(host_, ui_->currentAddressBox, [this] { TakeCurrentAddress(); });
  WatchNumberBox(host_, ui_->newAddressBox, [this] { TakeNewAddress(); });
  connect(ui_->changeButton, &QPushButton::clicked, this, Guard(host_, [this] { SendNewAddress(); }));
  Guard(host_, [this] { ShowCurrentAddress(); })();
}

AddressDialog::~AddressDialog() = default;

void AddressDialog::ShowCurrentAddress() {
  ui_->currentAddressBox->setText(QString::number(host_.model().address().value()));
}

// Neither box's value is used on leaving it: the request reads newAddressBox.
void AddressDialog::TakeCurrentAddress() { CompleteNumberBox(ui_->currentAddressBox, QStringLiteral("1"), true); }

void AddressDialog::TakeNewAddress() { CompleteNumberBox(ui_->newAddressBox, QStringLiteral("2"), true); }

void AddressDialog::SendNewAddress() {
  const int new_address = ParseNumber(ui_->newAddressBox->text());
  if (new_address == BusAddress::kBroadcast) {
    // A unit at the broadcast address would never answer again.
    host_.desktop().ErrorBox(this, tr("Adres 0 jest adresem rozgłoszeniowym: żadne urządzenie na nim nie odpowiada. "
                                      "Podaj nowy adres od 1 do 255."));
    return;
  }
  UnitModel& model = host_.model();
  if (model.address().IsBroadcast() &&
      !host_.desktop().Confirm(this, tr("Adres 0 trafia do każdego urządzenia na linii: każde przyjmie nowy adres. "
                                        "Na linii może być tylko jedno urządzenie. Zmienić adres?"))) {
    return;
  }
  // The model follows the unit once it echoes the change. As a byte on the
  // wire carries it.
  model.MoveToAddress(BusAddress(static_cast<uint8_t>(new_address & 0xFF)));
  close();
}

}  // namespace kvx
