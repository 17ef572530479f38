#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/type_into.h"
#include "tests/window/window_fixture.h"

namespace kvx {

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

// A unit that answers each request `delay` after it was written, from a
// table of answers by request; a request not in the table goes unanswered.
// Each answer notes the frames on the wire just before and just after it.
class SlowUnit {
 public:
  struct Answer {
    std::vector<std::string> written_before;
    std::vector<std::string> written_after;
  };
  std::vector<Answer> answers;

  SlowUnit(FakeComPort& port, std::chrono::milliseconds delay, std::map<std::string, std::string> table) : port_(port) {
    port_.on_write = [this, delay, table = std::move(table)](const QByteArray& request) {
      const auto found = table.find(Hex(request));
      if (found == table.end()) return;
      // Precise, as the session's answer time is: the answer is due first.
      QTimer::singleShot(delay, Qt::PreciseTimer, &timers_, [this, answer = found->second] {
        Answer noted{Frames(port_.written), {}};
        port_.Receive(Wire(answer.c_str()));
        noted.written_after = Frames(port_.written);
        answers.push_back(std::move(noted));
      });
    };
  }
  ~SlowUnit() { port_.on_write = nullptr; }

 private:
  FakeComPort& port_;
  QObject timers_;  // answers not yet given go with the unit
};

// 'R' red, 'L' lime, 'G' grey, for a row of panels.
inline std::string Colours(const std::vector<QLabel*>& panels) {
  std::string colours;
  for (const QLabel* panel : panels) {
    const QColor colour = ColorOf(panel, ColorRole::kPanel);
    colours += colour == kOnColor ? 'R' : colour == kOffColor ? 'L' : colour == kLedDarkColor ? 'G' : '?';
  }
  return colours;
}

// 's' for a widget drawn as not current (grey text, or a stippled panel),
// 'c' for one drawn as current.
inline std::string Looks(const std::vector<QWidget*>& widgets) {
  std::string looks;
  for (const QWidget* widget : widgets) {
    const QPalette& palette = widget->palette();
    const bool grey_text = palette.color(QPalette::Text) == kStaleTextColor &&
                           palette.color(QPalette::WindowText) == kStaleTextColor &&
                           palette.color(QPalette::ButtonText) == kStaleTextColor;
    const bool stippled = palette.brush(QPalette::Window).style() == Qt::Dense4Pattern;
    looks += grey_text ? 's' : 'c';
    if (widget->autoFillBackground() && stippled != grey_text) looks += '?';
  }
  return looks;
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
