#include "widgets/widget_events.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace kvx {
namespace {

// X11 sends Delete with the text 7F: it types nothing either.
bool TypesNothing(const QString& text) { return text.isEmpty() || text == QChar(0x7F); }

bool Allowed(QChar c) {
  const char16_t code = c.unicode();
  return (code >= u'0' && code <= u'9') || code == 0x08 || code == 0x0D;
}

}  // namespace

bool NumericKeyFilter::Passes(const QString& typed_text) {
  if (TypesNothing(typed_text)) return true;
  for (const QChar c : typed_text) {
    if (!Allowed(c)) return false;
  }
  return true;
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Tab moves the focus on; it types nothing.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return QObject::eventFilter(watched, event);
    const bool with_control = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (with_control && !TypesNothing(key->text())) return true;
    if (!Passes(key->text())) return true;
  } else if (event->type() == QEvent::InputMethod) {
    if (!Passes(static_cast<const QInputMethodEvent*>(event)->commitString())) return true;
  }
  return QObject::eventFilter(watched, event);
}

EventHook::EventHook(QWidget* widget, QEvent::Type type, std::function<void()> handler)
    : QObject(widget), type_(type), handler_(std::move(handler)) {
  widget->installEventFilter(this);
}

bool EventHook::Means(const QWidget& widget, QEvent* event) const {
  if (event->type() != type_) return false;
  if (event->type() == QEvent::FocusOut) {
    // The focus comes back to the box when the menu or the other window
    // closes. A box no longer shown is not left by the technician: its window
    // closed, or is being destroyed and its handler's controls are gone.
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return widget.isVisible() && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    // Filters see the mouse events of disabled widgets too.
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return widget.isEnabled() && mouse->button() == Qt::LeftButton &&
           widget.rect().contains(mouse->position().toPoint());
  }
  return true;
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
  if (Means(*static_cast<QWidget*>(watched), event)) handler_();
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
