#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QFontMetrics;

namespace kvx {

// What the closed port box shows of a port name in width pixels: a network
// port as HOST:PORT, its host shortened in the middle when it must, so that
// the port number is always read whole (a bench has several ports of one
// host); any other name as it is. The list and the tooltip keep the whole
// name with its kind.
QString PortBoxText(const QString& port_name, const QFontMetrics& metrics, int width);

// Draws the closed box with PortBoxText instead of the name cut off at its
// right edge.
class PortBoxPainter : public QObject {
  Q_OBJECT

 public:
  explicit PortBoxPainter(QComboBox* box);
  // What the closed box shows now.
  QString ShownText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QComboBox* box_;
};

}  // namespace kvx
