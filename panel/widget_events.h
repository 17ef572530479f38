#pragma once

#include <QEvent>
#include <QObject>
#include <functional>

class QWidget;

namespace kvx {

// The one key filter of every numeric box: digits, Backspace and Return pass,
// as do keys that type no character (arrows, Home, End, Delete). Any other
// typed character is dropped, Ctrl combinations included, so a clipboard
// shortcut does nothing here; the context menu still pastes.
class NumericKeyFilter : public QObject {
 public:
  using QObject::QObject;
  static bool Passes(const QString& typed_text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Calls a handler when a widget gets one kind of event: the exit handlers run
// on every loss of focus (editingFinished does not fire when nothing changed)
// and panels are clicked on mouse release.
class EventHook : public QObject {
 public:
  EventHook(QWidget* widget, QEvent::Type type, std::function<void()> handler);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QEvent::Type type_;
  std::function<void()> handler_;
};

}  // namespace kvx
