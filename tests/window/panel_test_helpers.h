#pragma once

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QTimer>
#include <functional>

#include "tests/support/type_into.h"
#include "tests/window/window_fixture.h"

namespace kvx {

// One tick of the window's 100 ms timer, without waiting for it.
inline void Tick(TMain& main) { QMetaObject::invokeMethod(&main.timer(), "timeout"); }

// Gives a window the keyboard, as a desktop does for a window just shown or
// one that a closed dialog returns to; the offscreen platform does not always.
inline void Reactivate(QWidget& window) {
  window.activateWindow();
  QApplication::processEvents();
  EXPECT_TRUE(window.isActiveWindow());
}

// Runs `act` on the modal dialog that the next action opens, then closes the
// dialog if `act` left it open, so that no test can hang in exec().
// `stayed_open` tells whether it had to.
inline void WhileModal(std::function<void(QDialog&)> act, bool* stayed_open = nullptr) {
  QTimer::singleShot(0, [act = std::move(act), stayed_open] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    Reactivate(*dialog);
    act(*dialog);
    if (stayed_open) *stayed_open = dialog->isVisible();
    if (dialog->isVisible()) dialog->reject();
  });
}

// The main window started, given the keyboard, and connected.
class ConnectedWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Start();
    Reactivate(*main);
    Connect();
  }
};

}  // namespace kvx
