#pragma once

#include <QColor>
#include <QFrame>
#include <QString>
#include <memory>

namespace Ui {
class PortTile;
}

namespace kvx {

class StationPort;

// One port of the station screen, large enough to read from a step away:
// its short name, its state on the colour that says it (green for a good
// unit, red for a failed one), the update's bar and time left, why a unit
// failed or the port is closed, and the port's counts.
class PortTile : public QFrame {
  Q_OBJECT

 public:
  PortTile(const QString& label, QWidget* parent = nullptr);
  ~PortTile() override;

  // Draws the port as it stands; trouble is why it is closed, when it is.
  void Show(const StationPort& port, const QString& trouble);

 signals:
  // The operator's PASS (true) or FAIL after the end-of-line check.
  void Confirmed(bool seen_working);

 private:
  void ShowConfirmation(bool asked);

  void Draw(const QString& state, const QString& detail, const QColor& color);

  std::unique_ptr<Ui::PortTile> ui_;
};

}  // namespace kvx
