#include "connection/port_list_dialog.h"

#include "app/main_window.h"
#include "ui_port_list_dialog.h"

namespace kvx {

TFormJakieCOM::TFormJakieCOM(TMain& main)
    : QDialog(&main), ui_(std::make_unique<Ui::TFormJakieCOM>()), main_(main) {
  ui_->setupUi(this);
  setModal(false);
  connect(ui_->Button1, &QPushButton::clicked, this, main_.Guard<>([this] { Button1Click(); }));
}

TFormJakieCOM::~TFormJakieCOM() = default;

void TFormJakieCOM::ClearLists() {
  ui_->PortyCom->clear();
  ui_->DevCom->clear();
}

void TFormJakieCOM::FillLists(const QStringList& port_names, const QStringList& device_names) {
  for (qsizetype i = 0; i < port_names.size(); ++i) {
    ui_->PortyCom->appendPlainText(port_names[i]);
    ui_->DevCom->appendPlainText(device_names.value(i));
  }
}

// "Odświerz": the list is refreshed before the memos are cleared, so a
// refresh that fails leaves them as they were.
void TFormJakieCOM::Button1Click() {
  show();
  main_.RefreshPorts();
  ClearLists();
  FillLists(main_.PortNames, main_.DeviceNames);
}

}  // namespace kvx
