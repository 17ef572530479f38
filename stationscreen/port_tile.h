#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <memory>
#include <optional>

#include "station/failure.h"

namespace Ui {
class PortTile;
}

namespace kvx {

class StationPort;

// The frame of the one tile whose unit the operator is asked about, in a
// colour no state of a tile has, seen from across the room.
inline const QColor kAskedFrameColor{0x1E, 0x50, 0xC8};

// One port of the station screen, large enough to read from a step away:
// its short name, its state on the colour that says it (green for a good
// unit, red for a failed one), the update's bar and time left, why a unit
// failed or the port is closed, and the port's counts. The unit the
// operator is asked about has the question, PASS and FAIL, in a thick frame
// with the port's name large; the others waiting for him show their place
// in line.
class PortTile : public QFrame {
  Q_OBJECT

 public:
  PortTile(const QString& label, QWidget* parent = nullptr);
  ~PortTile() override;

  // Draws the port as it stands. trouble is why it was last closed; place
  // is its unit's place among those waiting for the operator (1: the one
  // asked now), 0 when it waits for him not at all.
  void Show(const StationPort& port, const std::optional<StationFailure>& trouble, int place);

 signals:
  // The operator's PASS (true) or FAIL after the end-of-line check.
  void Confirmed(bool seen_working);

 private:
  void ShowAsked(bool asked);
  void Draw(const QString& state, const QString& detail, const QColor& color);

  std::unique_ptr<Ui::PortTile> ui_;
};

}  // namespace kvx
