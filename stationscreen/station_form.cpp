/*
 * Puts the given StationArguments into the form's fields and turns what the operator leaves there
 * back into StationArguments. The start button reads the fields with Filled, has Problem judge the
 * result, and emits Started only when no problem comes back. Cancelling goes through the window's
 * close event, and nothing here hides the form after Started: that is left to the receiver.
 */
#include "stationscreen/station_form.h"

#include <QCloseEvent>
#include <QListWidgetItem>
#include <QRegularExpression>
#include <optional>

#include "session/port_list.h"
#include "station/station_arguments.h"
#include "station/unit_flash.h"
#include "ui_station_form.h"
#include "widgets/desktop.h"

namespace kvx {

StationForm::StationForm(const StationArguments& given, const PortListSource& ports, Desktop& desktop, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::StationForm>()), desktop_(desktop), given_(given) {
  ui_->setupUi(this);
  ui_->fileEdit->setText(given.file);
  // Starts as every given port and loses those the machine lists, so the rest land in the text
  // field. Given ttyUSB0 and ttyUSB9 with only ttyUSB0 listed, ttyUSB0 is ticked and ttyUSB9 stays
  // as text. Without a port list, all of them do.
  QStringList others = given.ports;
  for (const PortEntry& entry : ports.List().value_or(std::vector<PortEntry>{})) {
    auto* item = new QListWidgetItem(entry.port_name + QStringLiteral(" — ") + entry.device_name, ui_->portList);
    // The visible text also carries the device name, so the bare port name is kept apart for
    // Filled to read back.
    item->setData(Qt::UserRole, entry.port_name);
    item->setCheckState(given.ports.contains(entry.port_name) ? Qt::Checked : Qt::Unchecked);
    others.removeAll(entry.port_name);
  }
  ui_->otherPortsEdit->setText(others.join(QLatin1Char(' ')));
  ui_->versionEdit->setText(given.expected_version);
  ui_->forceBox->setChecked(given.force);
  ui_->checkBox->setChecked(given.check);
  ui_->countEdit->setText(given.count);
  ui_->reportEdit->setText(given.report);
  connect(ui_->fileButton, &QPushButton::clicked, this, [this] { ChooseFile(); });
  connect(ui_->startButton, &QPushButton::clicked, this, [this] { Start(); });
  // Closing, rather than emitting here, gives the button and the window's own close one path to
  // Cancelled.
  connect(ui_->cancelButton, &QPushButton::clicked, this, [this] { close(); });
}

StationForm::~StationForm() = default;

void StationForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  emit Cancelled();
}

void StationForm::ChooseFile() {
  const QString path = desktop_.ChooseFile(this, tr("KVX Firmware (*.kvx)"));
  // An empty path keeps the file already entered.
  if (!path.isEmpty()) ui_->fileEdit->setText(path);
}

void StationForm::Start() {
  const StationArguments filled = Filled();
  const QString problem = Problem(filled);
  if (!problem.isEmpty()) {
    desktop_.ErrorBox(this, problem);
    return;
  }
  emit Started(filled);
}

// The station's own rules, each told by the field it concerns, in the order
// of the form.
QString StationForm::Problem(const StationArguments& filled) const {
  if (filled.file.isEmpty()) return tr("Wybierz plik");
  if (filled.ports.isEmpty()) return tr("Wybierz port");
  if (const std::optional<QString> name = MistypedNetworkPort(filled.ports)) {
    return tr("%1 nie jest portem sieciowym: wpisz tcp://HOST:PORT lub rfc2217://HOST:PORT").arg(*name);
  }
  // Filled keeps duplicates, so a port both ticked and typed is caught here.
  if (const std::optional<QString> name = PortNamedTwice(filled.ports)) {
    return tr("Port %1 wybrano dwa razy").arg(*name);
  }
  // An empty version is allowed; only a text that is there must parse, as 0.12 does.
  if (!filled.expected_version.isEmpty() && !FirmwareVersionOf(filled.expected_version)) {
    return tr("Oczekiwana wersja to np. 0.12, nie „%1”").arg(filled.expected_version);
  }
  if (filled.force && filled.expected_version.isEmpty()) {
    return tr("Aby aktualizować także KVX z oczekiwaną wersją, podaj oczekiwaną wersję");
  }
  if (!filled.count.isEmpty() && !NumberIn(filled.count, 1, kMostUnits)) {
    return tr("Liczba sztuk to liczba od 1, nie „%1”").arg(filled.count);
  }
  return {};
}

StationArguments StationForm::Filled() const {
  // What the command line gave and the form does not show stays.
  StationArguments filled = given_;
  filled.file = ui_->fileEdit->text().trimmed();
  // The constructor already spread the given ports over the list and the text field; without
  // clearing, each would come back twice.
  filled.ports.clear();
  for (int n = 0; n < ui_->portList->count(); ++n) {
    const QListWidgetItem* item = ui_->portList->item(n);
    if (item->checkState() == Qt::Checked) filled.ports << item->data(Qt::UserRole).toString();
  }
  static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
  // Typed ports follow the ticked ones. Any run of spaces separates two names, and spaces at
  // either end add no empty name.
  filled.ports << ui_->otherPortsEdit->text().split(kSpaces, Qt::SkipEmptyParts);
  filled.expected_version = ui_->versionEdit->text().trimmed();
  filled.force = ui_->forceBox->isChecked();
  filled.check = ui_->checkBox->isChecked();
  filled.count = ui_->countEdit->text().trimmed();
  filled.report = ui_->reportEdit->text().trimmed();
  // A field the form shows holds what it gives: left empty, not given.
  std::erase_if(filled.given_empty, [](StationOption option) {
    return option == StationOption::kExpectVersion || option == StationOption::kCount ||
           option == StationOption::kReport;
  });
  return filled;
}

}  // namespace kvx
