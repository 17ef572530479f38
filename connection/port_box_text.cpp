/*
 * Shortens a network port's name so that the closed combo box still shows its port number, and
 * paints the box with the result. PortBoxPainter filters the box's paint events; each one measures
 * the edit field through the style and passes its width to PortBoxText. Both the measuring and the
 * drawing build their style option with OptionOf, so they agree on frame and layout. The box's own
 * items stay untouched.
 */
#include "connection/port_box_text.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QStyleOptionComboBox>
#include <QStylePainter>

#include "session/network_com_port.h"

namespace kvx {
namespace {

const QChar kEllipsis(0x2026);

QStyleOptionComboBox OptionOf(const QComboBox& box, const QString& text) {
  QStyleOptionComboBox option;
  option.initFrom(&box);
  option.editable = false;
  option.frame = box.hasFrame();
  option.currentText = text;
  option.subControls = QStyle::SC_All;
  return option;
}

}  // namespace

QString PortBoxText(const QString& port_name, const QFontMetrics& metrics, int width) {
  const std::optional<NetworkPortAddress> address = ParseNetworkPortName(port_name);
  if (!address) return port_name;
  // A host with colons in it, such as ::1, is bracketed, giving [::1]:4000, so that the port's
  // colon stands apart from the host's.
  const bool bracketed = address->host.contains(QLatin1Char(':'));
  const QString host = bracketed ? QLatin1Char('[') + address->host + QLatin1Char(']') : address->host;
  const QString port = QLatin1Char(':') + QString::number(address->port);
  if (metrics.horizontalAdvance(host + port) <= width) return host + port;
  // The host loses characters from its middle, one at a time, down to one
  // at each end.
  for (qsizetype kept = host.size() - 1; kept >= 2; --kept) {
    // The front half gets the odd character: for the host abcdef, kept 5 gives abc…ef and kept 2
    // gives a…f.
    const qsizetype head = (kept + 1) / 2;
    QString shown = host.left(head) + kEllipsis + host.right(kept - head) + port;
    if (metrics.horizontalAdvance(shown) <= width) return shown;
  }
  // Returned unmeasured, as the shortest form there is; a very narrow field can still cut it.
  return kEllipsis + port;
}

PortBoxPainter::PortBoxPainter(QComboBox* box) : QObject(box), box_(box) { box_->installEventFilter(this); }

QString PortBoxPainter::ShownText() const {
  if (box_->currentIndex() < 0) return {};
  const QStyleOptionComboBox option = OptionOf(*box_, box_->currentText());
  const QRect field = box_->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box_);
  return PortBoxText(box_->currentText(), box_->fontMetrics(), field.width());
}

bool PortBoxPainter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_ || event->type() != QEvent::Paint) return QObject::eventFilter(watched, event);
  QStylePainter painter(box_);
  const QStyleOptionComboBox option = OptionOf(*box_, ShownText());
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  // True ends the event here; otherwise the box would paint its full name over this drawing.
  return true;
}

}  // namespace kvx
