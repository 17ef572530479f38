#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

class QWidget;

namespace kvx {

// The one key filter of every numeric box: digits, Backspace and Return pass,
// as do keys that type no character (arrows, Home, End, Delete). Any other
// typed character is dropped, Ctrl combinations included, so a clipboard
// shortcut does nothing here; the context menu still pastes. Text that an
// input method commits is held to the same rule.
class NumericKeyFilter : public QObject {
 public:
  using QObject::QObject;
  static bool Passes(const QString& typed_text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Calls a handler when a widget gets one kind of event. For FocusOut that is
// the focus moving to another control (editingFinished does not fire when
// nothing changed); a context menu or another window taking the keyboard for
// a while is no exit, nor is closing or destroying the box's window. For
// MouseButtonRelease it is a click: the left button released over the widget
// while the widget takes input.
class EventHook : public QObject {
 public:
  EventHook(QWidget* widget, QEvent::Type type, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool Means(const QWidget& widget, QEvent* event) const;

  QEvent::Type type_;
  std::function<void()> handler_;
};

}  // namespace kvx
