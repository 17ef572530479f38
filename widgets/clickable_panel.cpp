/*
 * Makes a panel act as a button through an event filter: IsClick judges each event before the
 * panel handles it, and the handler runs inside the filter. The object is the panel's child and is
 * deleted with it.
 */
#include "widgets/clickable_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <utility>

#include "widgets/focus_frame.h"

namespace kvx {

ClickablePanel::ClickablePanel(QFrame* panel, std::function<void()> handler)
    : QObject(panel), panel_(panel), handler_(std::move(handler)) {
  new FocusFrame(panel);
  panel->installEventFilter(this);
}

bool ClickablePanel::IsClick(QEvent* event) const {
  if (event->type() == QEvent::MouseButtonRelease) {
    // Filters see the mouse events of disabled widgets too.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return panel_->isEnabled() && mouse->button() == Qt::LeftButton &&
           panel_->rect().contains(mouse->position().toPoint());
  }
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Space held down sends repeated presses; only the first counts.
    return key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat();
  }
  return false;
}

bool ClickablePanel::eventFilter(QObject* watched, QEvent* event) {
  if (IsClick(event)) {
    handler_();
    // Space stops here, while a mouse release still reaches the panel.
    return event->type() == QEvent::KeyPress;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
