#pragma once

#include <QEvent>
#include <QObject>
#include <QPoint>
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
// a while is no exit, nor is closing or destroying the box's window.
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

// Enter or Return presses the push button that has the focus, as on the
// platform the window was designed for, whether or not the button is a
// dialog's default: made for a window, it watches each of its push buttons.
// With the focus elsewhere the key goes on as before.
class EnterPressesFocusedButton : public QObject {
 public:
  explicit EnterPressesFocusedButton(QWidget* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Opens a widget's menu from the keyboard: the menu key, or Shift+F10, while
// the widget has the focus. The handler gets where the menu goes, in global
// coordinates. Some platforms also send the widget a context menu event for
// the menu key: that one is dropped, so that the menu opens once.
class MenuKeyHook : public QObject {
 public:
  MenuKeyHook(QWidget* widget, std::function<void(const QPoint&)> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(const QPoint&)> handler_;
};

}  // namespace kvx
