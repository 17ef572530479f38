#include "connection/port_list_dialog.h"

#include "connection/connection_bar.h"
#include "ui_port_list_dialog.h"
#include "widgets/group_host.h"

namespace kvx {

PortListDialog::PortListDialog(ConnectionBar& bar, GroupHost& host, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::PortListDialog>()), bar_(bar) {
  ui_->setupUi(this);
  setModal(false);
  connect(ui_->refreshButton, &QPushButton::clicked, this, Guard(host, [this] { Refresh(); }));
}

PortListDialog::~PortListDialog() = default;

void PortListDialog::ClearLists() {
  ui_->portNamesView->clear();
  ui_->deviceNamesView->clear();
  ui_->portNamesView->setToolTip(QString());
}

// A line each, never wrapped, so that each device name stays beside its
// port; a port name too long for its column is cut there, and the column's
// tooltip gives every name whole.
void PortListDialog::FillLists(const QStringList& port_names, const QStringList& device_names) {
  ui_->portNamesView->ensurePolished();
  const QFontMetrics metrics = ui_->portNamesView->fontMetrics();
  const int room =
      ui_->portNamesView->viewport()->width() - 2 * qRound(ui_->portNamesView->document()->documentMargin());
  bool cut = false;
  for (qsizetype i = 0; i < port_names.size(); ++i) {
    ui_->portNamesView->appendPlainText(port_names[i]);
    ui_->deviceNamesView->appendPlainText(device_names.value(i));
    cut = cut || metrics.horizontalAdvance(port_names[i]) > room;
  }
  if (cut) ui_->portNamesView->setToolTip(port_names.join(QLatin1Char('\n')));
}

// "Odświerz": the list is refreshed before the memos are cleared, so a
// refresh that fails leaves them as they were.
void PortListDialog::Refresh() {
  show();
  bar_.RefreshPorts();
  ClearLists();
  FillLists(bar_.PortNames(), bar_.DeviceNames());
}

}  // namespace kvx
