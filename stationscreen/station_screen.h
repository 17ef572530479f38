#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "station/failure.h"

class QCloseEvent;

namespace Ui {
class StationScreen;
}

namespace kvx {

class Desktop;
class PortTile;
class ProductionStation;
class StationPort;

// The station for the operator: a header with the file (its name, size, the
// start of its SHA-256 and the version expected), the totals and the yield,
// and the report's path; below it a tile per port. The station is kvxctl
// station's, with the same report lines. Units waiting for the operator's
// PASS or FAIL are asked one at a time, the first to get there first; the
// keys (Space or Enter for PASS, F for FAIL) answer only the unit asked.
// Closing the screen while units are updated asks, as kvxctl's Ctrl+C does:
// stop once the updates running are over, or break them off (each unit told
// as interrupted).
class StationScreen : public QWidget {
  Q_OBJECT

 public:
  StationScreen(std::unique_ptr<ProductionStation> station, Desktop& desktop, QWidget* parent = nullptr);
  ~StationScreen() override;

  // Opens the ports and takes units.
  void Begin();
  ProductionStation& station() { return *station_; }

 signals:
  // The station has ended and the screen is closed.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowFile();
  void ShowStatus();
  void ShowTotals();
  void Trouble(const StationPort& port, const StationFailure& failure);
  void Finished();
  // The operator's answer for the unit asked now, if any.
  void Answer(bool seen_working);
  // The unit's place among those waiting for the operator (1: asked now),
  // 0 when it is not one of them.
  int PlaceInLine(size_t port) const;

  std::unique_ptr<Ui::StationScreen> ui_;
  std::unique_ptr<ProductionStation> station_;
  Desktop& desktop_;
  std::vector<PortTile*> tiles_;
  // Per port, why it was last closed.
  std::vector<std::optional<StationFailure>> troubles_;
  // The ports whose units wait for the operator, in the order they began
  // to: the first is asked.
  std::vector<size_t> in_line_;
  QString report_trouble_;
  bool close_when_finished_ = false;
};

}  // namespace kvx
