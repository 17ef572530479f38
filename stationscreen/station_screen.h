#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

class QCloseEvent;

namespace Ui {
class StationScreen;
}

namespace kvx {

class CliFailure;
class Desktop;
class PortTile;
class ProductionStation;
class StationPort;

// The station for the operator: a header with the file (its name, size, the
// start of its SHA-256 and the version expected), the totals and the yield,
// and the report's path; below it a tile per port. The station is kvxctl's,
// with the same report lines. Closing the screen while units are updated
// asks, as kvxctl's Ctrl+C does: stop once the updates running are over, or
// break them off (each unit told as interrupted).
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
  void Trouble(const StationPort& port, const CliFailure& failure);
  void Finished();

  std::unique_ptr<Ui::StationScreen> ui_;
  std::unique_ptr<ProductionStation> station_;
  Desktop& desktop_;
  std::vector<PortTile*> tiles_;
  // Per port, why it is closed, as last told.
  std::vector<QString> troubles_;
  QString report_trouble_;
  bool close_when_finished_ = false;
};

}  // namespace kvx
