#include "widgets/widget_events.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace kvx {
namespace {

// X11 sends Delete with the text 7F: it types nothing either.
bool TypesNothing(const QString& text) { return text.isEmpty() || text == QChar(0x7F); }

bool Allowed(QChar c) {
  const char16_t code = c.unicode();
  return (code >= u'0' && code <= u'9') || code == 0x08 || code == 0x0D;
}

bool IsMenuKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

// Where a menu opened by key goes: at the text cursor of a text view, else
// at the middle of the widget.
QPoint MenuPlace(const QWidget& widget) {
  if (const auto* text = qobject_cast<const QPlainTextEdit*>(&widget)) {
    return text->viewport()->mapToGlobal(text->cursorRect().bottomLeft());
  }
  return widget.mapToGlobal(widget.rect().center());
}

}  // namespace

bool NumericKeyFilter::Passes(const QString& typed_text) {
  return TypesNothing(typed_text) || std::ranges::all_of(typed_text, Allowed);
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
  return true;
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
  if (Means(*static_cast<QWidget*>(watched), event)) handler_();
  return QObject::eventFilter(watched, event);
}

EnterPressesFocusedButton::EnterPressesFocusedButton(QWidget* window) : QObject(window) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) button->installEventFilter(this);
}

bool EnterPressesFocusedButton::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<const QKeyEvent*>(event)->key();
    auto* button = static_cast<QPushButton*>(watched);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
      button->click();
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

MenuKeyHook::MenuKeyHook(QWidget* widget, std::function<void(const QPoint&)> handler)
    : QObject(widget), handler_(std::move(handler)) {
  widget->installEventFilter(this);
}

bool MenuKeyHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && IsMenuKey(*static_cast<const QKeyEvent*>(event))) {
    handler_(MenuPlace(*static_cast<QWidget*>(watched)));
    return true;
  }
  if (event->type() == QEvent::ContextMenu &&
      static_cast<const QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace kvx
