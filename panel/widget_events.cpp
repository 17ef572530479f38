/*
 * Two event filters for widgets: one swallows unwanted key presses by returning true, the other
 * runs a handler and lets the event go on.
 */
#include "panel/widget_events.h"

#include <QKeyEvent>
#include <QWidget>

namespace kvx {

// Judges by the first character only.
bool NumericKeyFilter::Passes(const QString& typed_text) {
  if (typed_text.isEmpty()) return true;
  const char16_t c = typed_text.front().unicode();
  // X11 sends Delete with the text 7F: it types nothing either.
  return (c >= u'0' && c <= u'9') || c == 0x08 || c == 0x0D || c == 0x7F;
}

bool NumericKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool with_control = key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Ctrl with a digit would pass as text, so it is stopped before Passes is asked.
    if (with_control && !key->text().isEmpty()) return true;
    if (!Passes(key->text())) return true;
  }
  return QObject::eventFilter(watched, event);
}

// The widget is the parent, so the hook is deleted with it.
EventHook::EventHook(QWidget* widget, QEvent::Type type, std::function<void()> handler)
    : QObject(widget), type_(type), handler_(std::move(handler)) {
  widget->installEventFilter(this);
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == type_) handler_();
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
