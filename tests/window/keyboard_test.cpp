// The whole window by keyboard: Tab reaches every control, the LED and
// output panels included, and the focus shows on each; Space steps a focused
// panel as a click does, Enter presses the focused button, and the traffic
// view's menu opens with the menu key and Shift+F10.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <string>
#include <vector>

#include "panel/address_dialog.h"
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

class KeyboardTest : public ConnectedWindowTest {
 protected:
  // The names of the controls that Tab visits from the first one, until it
  // comes back to it.
  std::vector<std::string> TabWalk() {
    digit1Box->setFocus(Qt::OtherFocusReason);
    std::vector<std::string> visited;
    for (QWidget* focused = QApplication::focusWidget(); focused != nullptr && visited.size() < 100;) {
      visited.push_back(focused->objectName().toStdString());
      QTest::keyClick(focused, Qt::Key_Tab);
      focused = QApplication::focusWidget();
      if (focused == digit1Box) break;
    }
    return visited;
  }

  // How many pixels of `widget`, as drawn, have `colour`.
  static int PixelsOf(QWidget* widget, const QColor& colour) {
    const QImage drawn = widget->grab().toImage();
    int pixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) pixels += drawn.pixelColor(x, y) == colour ? 1 : 0;
    }
    return pixels;
  }

  // Whether the outer ring of `widget` as drawn, `depth` pixels deep, is all
  // of `colour`.
  static bool FrameIs(QWidget* widget, const QColor& colour, int depth) {
    const QImage drawn = widget->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const bool in_frame = x < depth || y < depth || x >= drawn.width() - depth || y >= drawn.height() - depth;
        if (in_frame && drawn.pixelColor(x, y) != colour) return false;
      }
    }
    return true;
  }

  // The captions of the menu that opens on `widget` when `key` is pressed
  // there, read and closed as soon as it shows.
  QStringList MenuOnKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QStringList captions;
    widget->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(widget, key, modifiers);
    EXPECT_TRUE(
        QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, kWaitMs));
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) captions << action->text();
      }
      menu->close();
    }
    return captions;
  }
};

// With the traffic view shown, so that its controls are on the way too. The
// status box only shows the line: Tab passes it by.
TEST_F(KeyboardTest, TabVisitsEveryControlGroupByGroupThePanelsAfterTheirZapis) {
  if (!trafficViewBox->isChecked()) Click(trafficViewBox);
  EXPECT_EQ(TabWalk(), (std::vector<std::string>{"digit1Box",
                                                 "digit2Box",
                                                 "digit3Box",
                                                 "writeDisplayButton",
                                                 "readDisplayButton",
                                                 "displayNumberBox",
                                                 "addressBox",
                                                 "changeAddressButton",
                                                 "trafficViewBox",
                                                 "firmwareButton",
                                                 "resetButton",
                                                 "writeModeButton",
                                                 "modeBox",
                                                 "autoReadBox",
                                                 "readModeButton",
                                                 "trafficView",
                                                 "clearTrafficButton",
                                                 "readInputsButton",
                                                 "writeLedsButton",
                                                 "ledPanel1",
                                                 "ledPanel2",
                                                 "ledPanel3",
                                                 "ledPanel4",
                                                 "ledPanel5",
                                                 "ledPanel6",
                                                 "ledPanel7",
                                                 "ledPanel8",
                                                 "portListButton",
                                                 "portBox",
                                                 "stopButton",
                                                 "writeOutputsButton",
                                                 "outputPk1Panel",
                                                 "outputPk2Panel",
                                                 "output12vPanel",
                                                 "vacuumPulseBox",
                                                 "readVacuumButton",
                                                 "writeVacuumButton",
                                                 "dispenserPulseBox",
                                                 "readDispenserButton",
                                                 "writeDispenserButton"}));
}

// Space on a focused panel is its click: the LED steps to green and its
// group holds a change; the output switches on. The focused panel's frame
// says that it has the focus, and goes back when the focus moves on.
TEST_F(KeyboardTest, SpaceOnAFocusedPanelIsAClickAndTheFocusShows) {
  const int frame_before = ledPanel3->frameStyle();
  ledPanel3->setFocus(Qt::TabFocusReason);
  EXPECT_NE(ledPanel3->frameStyle(), frame_before);
  QTest::keyClick(ledPanel3, Qt::Key_Space);
  EXPECT_EQ(ColorOf(ledPanel3, ColorRole::kPanel), kLedGreenColor);
  EXPECT_TRUE(writeLedsButton->text().endsWith(" *"));

  outputPk2Panel->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(ledPanel3->frameStyle(), frame_before);
  QTest::keyClick(outputPk2Panel, Qt::Key_Space);
  EXPECT_EQ(ColorOf(outputPk2Panel, ColorRole::kPanel), kOnColor);
  EXPECT_TRUE(port.written.isEmpty()) << "a step is written by Zapis only";
}

// The traffic view shows that it has the focus, by Tab or by a click: its
// frame is drawn solid, in the colour of the text around it, and is as it
// was once the focus moves on.
TEST_F(KeyboardTest, TheTrafficViewWithTheFocusHasASolidFrame) {
  if (!trafficViewBox->isChecked()) Click(trafficViewBox);
  Reactivate(*main);
  const QColor solid = trafficView->palette().color(QPalette::WindowText);
  readModeButton->setFocus(Qt::TabFocusReason);
  const QImage unfocused = trafficView->grab().toImage();
  EXPECT_FALSE(FrameIs(trafficView, solid, 2));

  QTest::keyClick(readModeButton, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), trafficView);
  EXPECT_TRUE(FrameIs(trafficView, solid, 2));
  QTest::keyClick(trafficView, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), clearTrafficButton);
  EXPECT_EQ(trafficView->grab().toImage(), unfocused);

  QTest::mouseClick(trafficView->viewport(), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), trafficView);
  EXPECT_TRUE(FrameIs(trafficView, solid, 2));
}

// A click still puts the caret in the status box (nothing reads what is
// typed there); its colour stays, with no selection drawn over it.
TEST_F(KeyboardTest, TheStatusBoxClickedKeepsItsColour) {
  Reactivate(*main);
  const QColor selection = statusBox->palette().color(QPalette::Highlight);
  const int connected = PixelsOf(statusBox, kConnectedColor);
  ASSERT_GT(connected, 0);
  QTest::mouseClick(statusBox, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), statusBox);
  EXPECT_EQ(PixelsOf(statusBox, selection), 0);
  EXPECT_GT(PixelsOf(statusBox, kConnectedColor), connected * 3 / 4) << "the focus frame takes only the edge";
}

// Tab reaches a panel; the mouse does not take the focus with it, so that a
// click never leaves a box being typed in.
TEST_F(KeyboardTest, AClickOnAPanelLeavesTheFocusInTheBox) {
  addressBox->setFocus(Qt::OtherFocusReason);
  QTest::mouseClick(ledPanel2, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), addressBox);
  EXPECT_EQ(ColorOf(ledPanel2, ColorRole::kPanel), kLedGreenColor);
}

TEST_F(KeyboardTest, EnterAndReturnPressTheFocusedButton) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    port.written.clear();
    readInputsButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(readInputsButton, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 04 00 01 C5 CB"}) << key;
    AnswerLast();
  }
}

// In "Zmien Adres", Enter on the focused "Zmień adres" presses it, as a
// click does: the write of the new address goes out. (Return in the box
// itself sends nothing: see the dialog's own tests.)
TEST_F(KeyboardTest, EnterPressesTheFocusedZmienAdres) {
  WhileModal([](QDialog& dialog) {
    auto* box = dialog.findChild<QLineEdit*>("newAddressBox");
    box->setFocus(Qt::OtherFocusReason);
    box->setText("2");
    auto* change = dialog.findChild<QPushButton*>("changeButton");
    change->setFocus(Qt::TabFocusReason);
    QTest::keyClick(change, Qt::Key_Return);
  });
  Click(changeAddressButton);
  ASSERT_FALSE(port.written.isEmpty());
  EXPECT_EQ(static_cast<uint8_t>(port.written.first().at(1)), 0x10) << "the address written";
}

// The traffic view's menu, and "Wejścia"'s from its "Odczyt".
TEST_F(KeyboardTest, TheMenuKeyAndShiftF10OpenTheMenus) {
  if (!trafficViewBox->isChecked()) Click(trafficViewBox);
  for (const auto& [key, modifiers] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)},
                                       std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
    const QStringList traffic = MenuOnKey(trafficView, key, modifiers);
    EXPECT_TRUE(traffic.contains("Czas")) << traffic.join(", ").toStdString();
    EXPECT_TRUE(traffic.contains("Zapisz...")) << traffic.join(", ").toStdString();
    EXPECT_EQ(MenuOnKey(readInputsButton, key, modifiers), QStringList{"Przebieg wejść"});
    EXPECT_TRUE(port.written.isEmpty());
  }
}

}  // namespace
}  // namespace kvx
