#pragma once

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

namespace kvx {

// The right button on a widget of "Wejścia", as the technician clicks it:
// the menu that pops up, or none.
inline QMenu* OpenInputsMenu(QWidget* clicked, int wait_ms) {
  const QPoint inside(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, clicked->mapToGlobal(inside));
  QApplication::sendEvent(clicked, &event);
  QMenu* menu = nullptr;
  const bool shown = QTest::qWaitFor(
      [&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr;
      },
      wait_ms);
  return shown ? menu : nullptr;
}

// The menu's first entry chosen; false when there was no menu.
inline bool ChooseFirstInputsEntry(QWidget* clicked, int wait_ms) {
  QMenu* menu = OpenInputsMenu(clicked, wait_ms);
  if (menu == nullptr || menu->actions().isEmpty()) return false;
  QAction* first = menu->actions().first();
  menu->close();
  first->trigger();
  return true;
}

}  // namespace kvx
