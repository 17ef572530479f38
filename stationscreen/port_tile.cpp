#include "stationscreen/port_tile.h"

#include <QStyle>
#include <cmath>

#include "locale/unit_texts.h"
#include "station/failure.h"
#include "station/station_port.h"
#include "ui_port_tile.h"
#include "widgets/colors.h"

namespace kvx {
namespace {

// The tile's frame, plain or thick around the unit asked about.
constexpr int kFrameLine = 2;
constexpr int kAskedFrameHalf = 6;  // a shaded box draws two lines of this width

// Why the port is closed: in the screen's words, and the system's own on a
// line of their own.
QString TroubleText(const StationFailure& failure) {
  const QString why = failure.error() == QLatin1String(error_code::kPortNotOpened)
                          ? PortTile::tr("nie można otworzyć portu")
                          : PortTile::tr("utracono połączenie z portem");
  return why + QLatin1Char('\n') + failure.message();
}

// Why the unit failed, in the station's language; a lost port's own words
// follow on a line of their own.
QString FailureText(const StationPort& port) {
  const UnitFlashEnd& end = *port.last();
  const QString reason = end.reason(port.port());
  return end.port_failed() ? reason + QLatin1Char('\n') + end.message(port.port()) : reason;
}

}  // namespace

PortTile::PortTile(const QString& label, QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::PortTile>()) {
  ui_->setupUi(this);
  ui_->portLabel->setText(label);
  connect(ui_->passButton, &QPushButton::clicked, this, [this] { emit Confirmed(true); });
  connect(ui_->failButton, &QPushButton::clicked, this, [this] { emit Confirmed(false); });
  ShowAsked(false);
}

PortTile::~PortTile() = default;

// The keys answer the unit asked about, whichever tile that is: the buttons
// never take the focus, so that no tile holds the keyboard.
void PortTile::ShowAsked(bool asked) {
  ui_->passButton->setVisible(asked);
  ui_->failButton->setVisible(asked);
  if (asked) {
    QPalette frame = palette();
    frame.setColor(QPalette::Light, kAskedFrameColor);
    frame.setColor(QPalette::Dark, kAskedFrameColor);
    setPalette(frame);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(kAskedFrameHalf);
  } else {
    setFrameShadow(QFrame::Plain);
    setLineWidth(kFrameLine);
  }
  // The name's size is the form's, by whether it is asked.
  if (ui_->portLabel->property("asked").toBool() != asked) {
    ui_->portLabel->setProperty("asked", asked);
    ui_->portLabel->style()->unpolish(ui_->portLabel);
    ui_->portLabel->style()->polish(ui_->portLabel);
  }
}

void PortTile::Show(const StationPort& port, const std::optional<StationFailure>& trouble, int place) {
  const bool updating = port.state() == StationState::kUpdating;
  ShowAsked(port.state() == StationState::kConfirming && place == 1);
  ui_->progressBar->setVisible(updating);
  ui_->progressBar->setValue(port.percent());
  ui_->countsLabel->setText(tr("gotowe %1 · nieudane %2 · już %3 · przerwane %4")
                                .arg(port.done())
                                .arg(port.failed())
                                .arg(port.already())
                                .arg(port.interrupted()));
  const QColor plain = QPalette().color(QPalette::Window);
  switch (port.state()) {
    case StationState::kOpening:
      Draw(tr("otwieranie portu"), {}, plain);
      return;
    case StationState::kClosed:
      Draw(tr("port zamknięty, ponowna próba"), trouble ? TroubleText(*trouble) : QString(), kSilentColor);
      return;
    case StationState::kWaiting:
      Draw(tr("czeka na KVX"), {}, plain);
      return;
    case StationState::kUpdating:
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
      if (place > 1) {
        Draw(tr("czeka na potwierdzenie"), tr("%1. w kolejce").arg(place), kPendingColor);
        return;
      }
      Draw(tr("Czy wszystko działało?"), tr("888 na wyświetlaczu, każda dioda zielona i czerwona, każde wyjście"),
           plain);
      return;
    case StationState::kDone:
      Draw(tr("GOTOWE — odłącz"), {}, kDoneTileColor);
      return;
    case StationState::kAlready:
      Draw(tr("JUŻ %1 — odłącz").arg(FirmwareVersionText(port.last()->firmware_after.value_or(0))), {},
           kAlreadyTileColor);
      return;
    case StationState::kFailed:
      Draw(tr("NIEUDANE — odłącz"), FailureText(port), kFailedTileColor);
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
