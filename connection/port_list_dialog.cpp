#include "connection/port_list_dialog.h"

#include "connection/connection_bar.h"
#include "ui_port_list_dialog.h"
#include "widgets/group_host.h"

namespace kvx {

TFormJakieCOM::TFormJakieCOM(ConnectionBar& bar, GroupHost& host, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormJakieCOM>()), bar_(bar) {
  ui_->setupUi(this);
  setModal(false);
  connect(ui_->Button1, &QPushButton::clicked, this, Guard(host, [this] { Refresh(); }));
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
void TFormJakieCOM::Refresh() {
  show();
  bar_.RefreshPorts();
  ClearLists();
  FillLists(bar_.PortNames(), bar_.DeviceNames());
}

}  // namespace kvx
