// The port combo box and the "Porty COM" list, filled from the system's
// serial ports.
#include <QComboBox>

#include "app/main_window.h"
#include "connection/com_port.h"
#include "connection/port_list.h"
#include "connection/port_list_dialog.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::ListSerialPorts(QComboBox* target) {
  const std::optional<std::vector<PortEntry>> ports = port_source_.List();
  // An unavailable list replaces nothing.
  if (!ports) return;
  // Both lists are cleared and filled together, because a port and its device name are matched by
  // index alone.
  PortNames.clear();
  DeviceNames.clear();
  QStringList items;
  for (const PortEntry& port : *ports) {
    DeviceNames << port.device_name;
    PortNames << port.port_name;
    items << port.port_name;
  }
  target->clear();
  target->addItems(items);
  // Qt selects the first item added to an empty box, so the choice is undone here and left to the
  // caller.
  target->setCurrentIndex(-1);
}

void TMain::RefreshPorts() {
  // START stays disabled when there is no port to choose. If the list was unavailable, the box
  // keeps its old items and the first of them is chosen again.
  ui_->Button_polacz->setEnabled(false);
  ListSerialPorts(ui_->ComCombo);
  const QString first = ui_->ComCombo->count() > 0 ? ui_->ComCombo->itemText(0) : QString();
  if (first.isEmpty()) return;
  ui_->ComCombo->setCurrentIndex(0);
  com_port_.SetPortName(first);
  ui_->Button_polacz->setEnabled(true);
}

void TMain::Button1Click() {
  TFormJakieCOM& dialog = *port_list_dialog_;
  dialog.show();
  dialog.ClearLists();
  // Must come before FillLists, which reads the two name lists this call fills.
  RefreshPorts();
  dialog.FillLists(PortNames, DeviceNames);
}

void TMain::ComComboChange(int /*index*/) {
  if (ui_->ComCombo->currentIndex() < 0) return;
  ui_->Button_polacz->setEnabled(true);
  com_port_.SetPortName(ui_->ComCombo->currentText());
}

}  // namespace kvx
