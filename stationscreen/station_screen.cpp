#include "stationscreen/station_screen.h"

#include <QAction>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QKeySequence>
#include <algorithm>
#include <cstddef>

#include "locale/unit_texts.h"
#include "session/port_labels.h"
#include "station/production_station.h"
#include "stationscreen/port_tile.h"
#include "ui_station_screen.h"
#include "widgets/desktop.h"

namespace kvx {
namespace {

// Tiles side by side up to this many, then a second row.
constexpr int kTilesPerRow = 4;

// The first 8 hex digits of the file's SHA-256, enough to tell two files
// apart at a glance; the report keeps the whole.
QString ShortSha256(const Bytes& file) {
  const QByteArray hash = QCryptographicHash::hash(QByteArrayView(file.data(), static_cast<qsizetype>(file.size())),
                                                   QCryptographicHash::Sha256);
  return QString::fromLatin1(hash.toHex().left(8));
}

}  // namespace

StationScreen::StationScreen(std::unique_ptr<ProductionStation> station, Desktop& desktop, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::StationScreen>()), station_(std::move(station)), desktop_(desktop) {
  ui_->setupUi(this);
  QStringList names;
  for (const auto& port : station_->ports()) names << port->port();
  const QStringList labels = ShortPortLabels(names);
  for (qsizetype n = 0; n < labels.size(); ++n) {
    auto* tile = new PortTile(labels[n], ui_->tilesArea);
    tile->setToolTip(names[n]);
    ui_->tilesLayout->addWidget(tile, static_cast<int>(n) / kTilesPerRow, static_cast<int>(n) % kTilesPerRow);
    tiles_.push_back(tile);
    const auto port = static_cast<size_t>(n);
    connect(tile, &PortTile::Confirmed, this, [this, port](bool seen_working) {
      if (PlaceInLine(port) == 1) Answer(seen_working);
    });
  }
  // Enter on either key as well as Space: whichever the operator reaches.
  ui_->passAction->setShortcuts(
      {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
  connect(ui_->passAction, &QAction::triggered, this, [this] { Answer(true); });
  connect(ui_->failAction, &QAction::triggered, this, [this] { Answer(false); });
  // Tiles of one width, whatever each says.
  for (int column = 0; column < std::min(kTilesPerRow, static_cast<int>(labels.size())); ++column) {
    ui_->tilesLayout->setColumnStretch(column, 1);
  }
  troubles_.resize(tiles_.size());
  ShowFile();
  ProductionStation* told = station_.get();
  connect(told, &ProductionStation::StatusChanged, this, [this] { ShowStatus(); });
  connect(told, &ProductionStation::UnitEnded, this, [this] { ShowStatus(); });
  connect(told, &ProductionStation::PortInTrouble, this,
          [this](const StationPort& port, const StationFailure& failure) { Trouble(port, failure); });
  connect(told, &ProductionStation::ReportNotWritten, this, [this](const StationFailure& failure) {
    report_trouble_ = failure.message();
    ShowTotals();
  });
  connect(told, &ProductionStation::Finished, this, [this] { Finished(); });
  ShowStatus();
}

StationScreen::~StationScreen() = default;

// Apart from the constructor, so that the owner can connect to Closed and show the window before
// ports open.
void StationScreen::Begin() { station_->Begin(); }

void StationScreen::ShowFile() {
  const Bytes& file = station_->file();
  ui_->fileLabel->setText(tr("Plik: %1").arg(QFileInfo(station_->file_path()).fileName()));
  const std::optional<uint8_t>& expected = station_->options().verify.expected_version;
  const QString version =
      expected ? tr("oczekiwana wersja %1").arg(FirmwareVersionText(*expected)) : tr("wersja nie jest sprawdzana");
  ui_->fileDetailsLabel->setText(tr("%1 B · SHA-256 %2… · %3").arg(file.size()).arg(ShortSha256(file), version));
  const QString report = station_->options().report_path;
  ui_->reportLabel->setText(report.isEmpty() ? tr("Raport: brak") : tr("Raport: %1").arg(report));
}

void StationScreen::ShowStatus() {
  const auto& ports = station_->ports();
  // Each change of a port's state is told on its own, so that the order in
  // which units began to wait is the order of the line.
  std::erase_if(in_line_, [&ports](size_t n) { return ports[n]->state() != StationState::kConfirming; });
  for (size_t n = 0; n < ports.size(); ++n) {
    if (ports[n]->state() == StationState::kConfirming && PlaceInLine(n) == 0) in_line_.push_back(n);
  }
  for (size_t n = 0; n < ports.size(); ++n) tiles_[n]->Show(*ports[n], troubles_[n], PlaceInLine(n));
  ShowTotals();
}

int StationScreen::PlaceInLine(size_t port) const {
  const auto found = std::find(in_line_.begin(), in_line_.end(), port);
  return found == in_line_.end() ? 0 : static_cast<int>(found - in_line_.begin()) + 1;
}

void StationScreen::Answer(bool seen_working) {
  if (in_line_.empty()) return;
  station_->ports()[in_line_.front()]->Confirm(seen_working);
}

void StationScreen::ShowTotals() {
  const StationCounts all = station_->Counts();
  // Interrupted units count as ended but not as good, so they lower the yield.
  const int ended = all.done + all.failed + all.already + all.interrupted;
  const int good = all.done + all.already;
  const QString counts = tr("gotowe %1 · nieudane %2 · już %3 · przerwane %4")
                             .arg(all.done)
                             .arg(all.failed)
                             .arg(all.already)
                             .arg(all.interrupted);
  // Whole percent, rounded down: 10 done, 1 already, 2 failed and 1 interrupted give 11 of 14,
  // shown as 78%, and 100% appears only when every ended unit is good. With none ended a dash
  // stands in, which also avoids dividing by zero.
  const QString yield =
      ended == 0 ? tr("wydajność —") : tr("wydajność %1% (%2 z %3)").arg(good * 100 / ended).arg(good).arg(ended);
  ui_->totalsLabel->setText(tr("Razem: %1 · %2").arg(counts, yield));
  QString state;
  if (station_->finished()) {
    state = station_->broken_off() ? tr("Stacja przerwana") : tr("Stacja zatrzymana");
  } else if (station_->stopping()) {
    state = tr("Zatrzymywanie po bieżących aktualizacjach…");
  }
  if (!report_trouble_.isEmpty()) state += (state.isEmpty() ? QString() : QStringLiteral(" · ")) + report_trouble_;
  ui_->stationStateLabel->setText(state);
  ui_->stationStateLabel->setVisible(!state.isEmpty());
}

void StationScreen::Trouble(const StationPort& port, const StationFailure& failure) {
  const auto& ports = station_->ports();
  for (size_t n = 0; n < ports.size(); ++n) {
    if (ports[n].get() == &port) troubles_[n] = failure;
  }
  ShowStatus();
}

void StationScreen::Finished() {
  ShowStatus();
  // Comes back to closeEvent, which now finds the station finished and lets the window go.
  if (close_when_finished_) close();
}

// May run more than once for one station: a first request can be put off, and Finished then closes
// again. Stop is called on that last pass too, so it must bear a call on a finished station.
// Closing again while updates still run asks again, so an operator who chose to wait can still
// break off.
void StationScreen::closeEvent(QCloseEvent* event) {
  if (!station_->finished() && station_->AnyUpdating()) {
    const int choice = desktop_.Choose(
        this,
        tr("Trwają aktualizacje. Zatrzymać stację po ich zakończeniu, czy przerwać je teraz? Przerwany KVX czeka w "
           "bootloaderze."),
        {tr("Zatrzymaj po aktualizacjach"), tr("Przerwij teraz")});
    // A negative choice is the question dismissed: the station goes on as before.
    if (choice < 0) {
      event->ignore();
      return;
    }
    // The numbers follow the order of the two button texts above.
    if (choice == 0) {
      station_->Stop();
    } else {
      station_->BreakOff();
    }
  } else {
    // Nothing is updated: the station ends at once.
    station_->Stop();
  }
  // Asked only after Stop or BreakOff, since either may finish the station within the call; then
  // the window closes at once.
  if (!station_->finished()) {
    // The screen closes once the updates running are over.
    close_when_finished_ = true;
    event->ignore();
    ShowStatus();
    return;
  }
  event->accept();
  emit Closed();
}

}  // namespace kvx
