#include "panel/options.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>

#include "locale/unit_texts.h"
#include "panel/address_dialog.h"
#include "session/connection.h"
#include "session/unit_model.h"
#include "widgets/convert_error.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"
#include "widgets/item_index.h"
#include "widgets/number_box.h"

namespace kvx {

Options::Options(GroupHost& host, const Controls& controls)
    : host_(host), c_(controls), look_({c_.firmwareVersionLabel, c_.modeBox}), scanner_(host.MakeScanner()) {
  WatchNumberBox(host_, c_.addressBox, [this] { TakeAddress(); });
  connect(c_.changeAddressButton, &QPushButton::clicked, this, Guard(host_, [this] { ChangeAddress(); }));
  connect(c_.resetButton, &QPushButton::clicked, this, Guard(host_, [this] { ResetUnit(); }));
  connect(c_.readModeButton, &QPushButton::clicked, this, Guard(host_, [this] { ReadMode(); }));
  connect(c_.writeModeButton, &QPushButton::clicked, this, Guard(host_, [this] { WriteMode(); }));
  // Unticking by code runs the handler too, as the automatic reading expects.
  connect(c_.autoReadBox, &QCheckBox::toggled, this, Guard<bool>(host_, [this](bool) { SwitchAutoRead(); }));
  WatchNumberBox(host_, c_.vacuumPulseBox, [this] { TakePulses(); });
  connect(c_.readVacuumButton, &QPushButton::clicked, this, Guard(host_, [this] { ReadVacuum(); }));
  // A command, STOP or a lost line stops the reading: the box follows.
  connect(&host_.model(), &UnitModel::AutoReadStopped, this, [this] { c_.autoReadBox->setChecked(false); });
  // The box's own menu, with the search for a unit added.
  c_.addressBox->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(c_.addressBox, &QWidget::customContextMenuRequested, this,
          Guard<const QPoint&>(host_, [this](const QPoint& at) { ShowAddressMenu(at); }));
  connect(scanner_.get(), &UnitScanner::Progressed, this,
          [this](int asked, int total, int) { ShowScanProgress(asked, total); });
  connect(scanner_.get(), &UnitScanner::Finished, this, Guard<ScanEnd>(host_, [this](ScanEnd end) { EndScan(end); }));
  connect(&host_.model(), &UnitModel::GroupChanged, this, [this](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kDevice) ShowDevice(value_read);
  });
  connect(&host_.model(), &UnitModel::AddressChanged, this, [this](BusAddress address) { ShowAddress(address); });
}

void Options::TakeAddress() {
  CompleteNumberBox(c_.addressBox, QStringLiteral("1"), true);
  host_.model().UseAddress(BusAddress(static_cast<uint8_t>(ParseNumber(c_.addressBox->text()) & 0xFF)));
}

// The unit followed to its new address, or the last one remembered: the box
// shows it, unless what was typed already says it.
void Options::ShowAddress(BusAddress address) {
  bool number = false;
  const int typed = c_.addressBox->text().toInt(&number);
  if (number && (typed & 0xFF) == address.value()) return;
  c_.addressBox->setText(QString::number(address.value()));
}

void Options::ChangeAddress() {
  // No automatic read may slip in while the dialog is open.
  host_.model().StopAutoRead();
  AddressDialog dialog(host_, c_.changeAddressButton->window());
  dialog.exec();
}

void Options::ResetUnit() {
  host_.model().Reset();
  // The unit restarts: talk to it again only after a new START.
  host_.Disconnect();
}

void Options::ReadMode() { host_.model().ReadDevice(); }

void Options::WriteMode() { host_.model().SetMode(ChosenItem<UnitMode>(c_.modeBox)); }

void Options::TakePulses() { CompleteNumberBox(c_.vacuumPulseBox, QStringLiteral("1"), true); }

void Options::ReadVacuum() {
  // Leaves the automatic reading running; the answer lands in the display.
  host_.model().ReadVacuum();
}

void Options::ShowDevice(bool value_read) {
  const UnitModel& model = host_.model();
  // A new connection knows no version until it is read.
  const std::optional<uint8_t> version = model.FirmwareVersion();
  c_.firmwareVersionLabel->setText(version ? FirmwareVersionText(*version) : QStringLiteral("x:xx"));
  if (value_read && model.device()) {
    // A mode the list does not have leaves the box with no item.
    const int mode = model.device()->mode_number;
    c_.modeBox->setCurrentIndex(mode < c_.modeBox->count() ? mode : -1);
  }
  if (model.state(UnitGroup::kDevice).stale) {
    look_.MarkStale();
  } else {
    look_.MarkCurrent();
  }
}

void Options::ShowAddressMenu(const QPoint& at) {
  QMenu* menu = c_.addressBox->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // The box's own entry first, above the editing ones.
  QAction* standard = menu->actions().value(0);
  auto* find = new QAction(tr("Znajdź urządzenie"), menu);
  menu->insertAction(standard, find);
  menu->insertSeparator(standard);
  find->setObjectName(QStringLiteral("FindUnit"));
  find->setEnabled(host_.connection().IsOpen() && !scanner_->Running());
  connect(find, &QAction::triggered, this, Guard(host_, [this] { FindUnit(); }));
  menu->popup(c_.addressBox->mapToGlobal(at));
}

void Options::FindUnit() {
  if (!host_.connection().IsOpen() || scanner_->Running()) return;
  const int total = UnitScanner::kLastAddress - UnitScanner::kFirstAddress + 1;
  auto* progress = new QProgressDialog(tr("Szukanie urządzenia..."), tr("Anuluj"), 0, total, c_.addressBox->window());
  progress->setObjectName(QStringLiteral("FindUnitProgress"));
  progress->setWindowTitle(tr("Znajdź urządzenie"));
  progress->setWindowModality(Qt::WindowModal);
  progress->setAutoReset(false);
  progress->setAutoClose(false);
  progress->setMinimumDuration(0);
  progress->setAttribute(Qt::WA_DeleteOnClose);
  connect(progress, &QProgressDialog::canceled, scanner_.get(), &UnitScanner::Cancel);
  scan_progress_ = progress;
  scanner_->Start(UnitScanner::kFirstAddress, UnitScanner::kLastAddress);
  if (scan_progress_) scan_progress_->show();
}

void Options::ShowScanProgress(int asked, int total) {
  if (!scan_progress_) return;
  scan_progress_->setLabelText(tr("Adres %1 z %2").arg(asked).arg(total));
  scan_progress_->setValue(asked - 1);
}

void Options::EndScan(ScanEnd end) {
  if (scan_progress_) {
    // Closing a progress dialog reports it cancelled: not after the end.
    disconnect(scan_progress_, nullptr, scanner_.get(), nullptr);
    scan_progress_->close();
  }
  // A cancelled scan changes nothing; a lost line is reported by the window.
  if (end != ScanEnd::kDone) return;
  const std::vector<FoundUnit>& found = scanner_->found();
  QWidget* parent = c_.addressBox->window();
  if (found.size() == 1) {
    // As if typed into "Adres:" and left; then said, as the other ends are.
    c_.addressBox->setText(QString::number(found.front().address.value()));
    TakeAddress();
    host_.desktop().InformationBox(parent, tr("Znaleziono KVX pod adresem %1").arg(found.front().address.value()));
    return;
  }
  if (found.empty()) {
    host_.desktop().InformationBox(parent, tr("Żadne urządzenie nie odpowiedziało"));
    return;
  }
  QStringList lines{tr("Odpowiedziały urządzenia:")};
  for (const FoundUnit& unit : found) {
    // A unit that refused the read, or holds a mode the list lacks: "?".
    const std::optional<UnitMode> known = unit.device ? unit.device->mode : std::nullopt;
    const int index = known ? static_cast<int>(*known) : -1;
    const QString mode = index >= 0 && index < c_.modeBox->count() ? c_.modeBox->itemText(index) : QStringLiteral("?");
    const QString version = unit.device ? FirmwareVersionText(unit.device->firmware_version) : QString();
    lines << tr("Adres %1: wersja %2, tryb %3").arg(unit.address.value()).arg(version, mode);
  }
  host_.desktop().InformationBox(parent, lines.join(QLatin1Char('\n')));
}

void Options::SwitchAutoRead() {
  if (c_.autoReadBox->isChecked()) {
    host_.model().StartAutoRead();
  } else {
    host_.model().StopAutoRead();
  }
}

}  // namespace kvx
