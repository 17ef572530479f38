/*
 * Draws one port's state as a headline, a detail line and a background colour, and passes the
 * operator's answer back as Confirmed. Show reads the port afresh at each call, so no copy of its
 * state is kept here that could fall out of step. Its switch picks the words and the colour, and
 * Draw puts them on the tile.
 */
#include "stationscreen/port_tile.h"

#include <cmath>

#include "session/unit_texts.h"
#include "station/station_port.h"
#include "ui_port_tile.h"
#include "widgets/colors.h"

namespace kvx {

PortTile::PortTile(const QString& label, QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::PortTile>()) {
  ui_->setupUi(this);
  ui_->portLabel->setText(label);
  connect(ui_->passButton, &QPushButton::clicked, this, [this] { emit Confirmed(true); });
  connect(ui_->failButton, &QPushButton::clicked, this, [this] { emit Confirmed(false); });
  ShowConfirmation(false);
}

void PortTile::ShowConfirmation(bool asked) {
  // Read before setVisible changes it. The screen redraws its tiles at each status change, so
  // without this test an operator who had tabbed to FAIL would be thrown back to PASS.
  const bool shown = ui_->passButton->isVisible();
  ui_->passButton->setVisible(asked);
  ui_->failButton->setVisible(asked);
  // The question takes the keyboard: Space answers PASS, Tab reaches FAIL.
  if (asked && !shown) ui_->passButton->setFocus();
}

PortTile::~PortTile() = default;

void PortTile::Show(const StationPort& port, const QString& trouble) {
  const bool updating = port.state() == StationState::kUpdating;
  ShowConfirmation(port.state() == StationState::kConfirming);
  ui_->progressBar->setVisible(updating);
  ui_->progressBar->setValue(port.percent());
  ui_->countsLabel->setText(tr("gotowe %1 · nieudane %2 · już %3 · przerwane %4")
                                .arg(port.done())
                                .arg(port.failed())
                                .arg(port.already())
                                .arg(port.interrupted()));
  // Passed for the neutral states, so that a green or red left by the previous unit is painted
  // over.
  const QColor plain = QPalette().color(QPalette::Window);
  // There is no default: a state without a case would leave the last headline and colour standing,
  // and a compiler can warn of it.
  switch (port.state()) {
    case StationState::kOpening:
      Draw(tr("otwieranie portu"), {}, plain);
      return;
    case StationState::kClosed:
      Draw(tr("port zamknięty, ponowna próba"), trouble, kSilentColor);
      return;
    case StationState::kWaiting:
      Draw(tr("czeka na KVX"), {}, plain);
      return;
    case StationState::kUpdating:
      // Rounded up, so 0.3 s left reads 1 and not 0. With no estimate the detail is empty and Draw
      // hides its label.
      Draw(tr("aktualizacja"),
           port.seconds_left() ? tr("zostało %1 s").arg(static_cast<int>(std::ceil(*port.seconds_left()))) : QString(),
           plain);
      return;
    case StationState::kVerifying:
      Draw(tr("sprawdzanie wersji"), {}, plain);
      return;
    case StationState::kChecking:
      Draw(tr("kontrola końcowa"), tr("888, diody, wyjścia, wejścia"), plain);
      return;
    case StationState::kConfirming:
      Draw(tr("Czy wszystko działało?"), tr("888 na wyświetlaczu, każda dioda zielona i czerwona, każde wyjście"),
           kPendingColor);
      return;
    case StationState::kDone:
      Draw(tr("GOTOWE — odłącz"), {}, kDoneTileColor);
      return;
    case StationState::kAlready:
      // last() is dereferenced here and under kFailed, so a port must have its result before it
      // enters either state.
      Draw(tr("JUŻ %1 — odłącz").arg(FirmwareVersionText(port.last()->firmware_after.value_or(0))), {},
           kAlreadyTileColor);
      return;
    case StationState::kFailed:
      Draw(tr("NIEUDANE — odłącz"), port.last()->message(port.port()), kFailedTileColor);
      return;
    case StationState::kStopped:
      Draw(tr("zatrzymany"), {}, kPendingColor);
      return;
  }
}

void PortTile::Draw(const QString& state, const QString& detail, const QColor& color) {
  ui_->stateLabel->setText(state);
  ui_->detailLabel->setText(detail);
  ui_->detailLabel->setVisible(!detail.isEmpty());
  SetColor(this, ColorRole::kPanel, color);
}

}  // namespace kvx
