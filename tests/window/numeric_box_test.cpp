// The numeric boxes: one key filter for all of them, and what leaving each box
// does.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "panel/address_dialog.h"
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

// Every box that takes numbers, the two of the address dialog included.
class NumericBoxTest : public ConnectedWindowTest {
 protected:
  // Null until a test needs it: NumericBoxes() creates it on first use, and DialogExitTest makes
  // its own. The fixture owns it, so the box pointers handed out by NumericBoxes() stay usable for
  // the rest of the test body.
  std::unique_ptr<AddressDialog> dialog;

  // The dialog is created once and reused, since a new one would leave pointers from an earlier
  // call dangling. It is not shown here, so the tests that loop over these boxes deliver events
  // straight to each box and do not rely on focus.
  std::vector<QLineEdit*> NumericBoxes() {
    if (!dialog) dialog = std::make_unique<AddressDialog>(*main, main.get());
    return {displayNumberBox, addressBox, vacuumPulseBox, Find<QLineEdit>(*dialog, "currentAddressBox"),
            Find<QLineEdit>(*dialog, "newAddressBox")};
  }
};

// One key press and the state it must leave behind. A refused key leaves "12" with the cursor at
// 2, so a row expecting exactly that means the press did nothing.
struct KeyCase {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;      // as the platform delivers it
  const char* expected;  // from "12" with the "2" selected
  // Cursor position after the press. The selection of "2" runs from 1 to 2 with the cursor at its
  // end, so 2 means it never moved, 1 that it went to the start of the selection, and 0 that it
  // went to the start of the text.
  int cursor;
};

class KeyFilterTest : public NumericBoxTest, public testing::WithParamInterface<KeyCase> {};

// The event is built by hand so that key code, modifiers and text can vary independently, as they
// do between platforms. Digits, Backspace, Delete, the left arrow and Home act on the box; the
// other keys in the table must leave it alone.
TEST_P(KeyFilterTest, EveryNumericBoxTakesOnlyDigitsBackspaceAndReturn) {
  const KeyCase& c = GetParam();
  // Makes clipboard shortcuts visible: a paste over the selected "2" would give "19", and a cut or
  // copy would replace the "9" with "2".
  QApplication::clipboard()->setText("9");
  for (QLineEdit* box : NumericBoxes()) {
    box->setText("12");
    box->setSelection(1, 1);
    QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, QString::fromUtf8(c.text));
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(box->text(), c.expected) << box->objectName().toStdString();
    EXPECT_EQ(box->cursorPosition(), c.cursor) << box->objectName().toStdString();
  }
  // Checked once after the loop, which is enough: a cut or copy in one box would still show here,
  // as nothing in the loop sets the clipboard again.
  EXPECT_EQ(QApplication::clipboard()->text(), "9");
}

// Delete must work whether or not it carries text, and Ctrl+V and Ctrl+X must be refused whether
// their text is a letter or a control character. The ctrl_digit row shows that a digit as text is
// not enough when Ctrl is held, and "5a" shows that a press carrying several characters is refused
// whole, not trimmed to its digit.
INSTANTIATE_TEST_SUITE_P(Keys, KeyFilterTest,
                         testing::Values(KeyCase{"digit", Qt::Key_7, Qt::NoModifier, "7", "17", 2},
                                         KeyCase{"keypad_digit", Qt::Key_7, Qt::KeypadModifier, "7", "17", 2},
                                         KeyCase{"backspace", Qt::Key_Backspace, Qt::NoModifier, "\x08", "1", 1},
                                         KeyCase{"delete_with_text_7F", Qt::Key_Delete, Qt::NoModifier, "\x7F", "1", 1},
                                         KeyCase{"delete_without_text", Qt::Key_Delete, Qt::NoModifier, "", "1", 1},
                                         KeyCase{"left_arrow", Qt::Key_Left, Qt::NoModifier, "", "12", 1},
                                         KeyCase{"home", Qt::Key_Home, Qt::NoModifier, "", "12", 0},
                                         KeyCase{"letter", Qt::Key_A, Qt::NoModifier, "a", "12", 2},
                                         KeyCase{"capital_letter", Qt::Key_A, Qt::ShiftModifier, "A", "12", 2},
                                         KeyCase{"polish_letter", Qt::Key_unknown, Qt::NoModifier, "\xC4\x85", "12", 2},
                                         KeyCase{"space", Qt::Key_Space, Qt::NoModifier, " ", "12", 2},
                                         KeyCase{"minus", Qt::Key_Minus, Qt::NoModifier, "-", "12", 2},
                                         KeyCase{"plus", Qt::Key_Plus, Qt::ShiftModifier, "+", "12", 2},
                                         KeyCase{"shifted_digit", Qt::Key_Exclam, Qt::ShiftModifier, "!", "12", 2},
                                         KeyCase{"escape", Qt::Key_Escape, Qt::NoModifier, "\x1B", "12", 2},
                                         KeyCase{"ctrl_v_under_qtest", Qt::Key_V, Qt::ControlModifier, "v", "12", 2},
                                         KeyCase{"ctrl_v_on_x11", Qt::Key_V, Qt::ControlModifier, "\x16", "12", 2},
                                         KeyCase{"ctrl_x_under_qtest", Qt::Key_X, Qt::ControlModifier, "x", "12", 2},
                                         KeyCase{"ctrl_x_on_x11", Qt::Key_X, Qt::ControlModifier, "\x18", "12", 2},
                                         KeyCase{"ctrl_digit", Qt::Key_5, Qt::ControlModifier, "5", "12", 2},
                                         KeyCase{"two_characters_at_once", Qt::Key_unknown, Qt::NoModifier, "5a", "12",
                                                 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key filter sees Return before the line edit does. If it swallowed the key, returnPressed
// would not be emitted and the count would stay 0; a key handled twice would give 2.
TEST_F(NumericBoxTest, ReturnReachesTheBox) {
  for (QLineEdit* box : NumericBoxes()) {
    int returns = 0;
    QObject::connect(box, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(returns, 1) << box->objectName().toStdString();
  }
}

// Text committed by an input method arrives as a QInputMethodEvent, not as a key press, so a
// filter on key events alone would let it through.
TEST_F(NumericBoxTest, TextFromAnInputMethodIsHeldToTheSameRule) {
  struct Commit {
    const char* text;
    const char* expected;
  };
  for (const Commit& c : {Commit{"a", "1"}, Commit{"\xC4\x85", "1"}, Commit{"7", "17"}}) {
    for (QLineEdit* box : NumericBoxes()) {
      // setText leaves the cursor at the end, so an accepted "7" is appended to give "17", while a
      // refused letter leaves "1".
      box->setText("1");
      QInputMethodEvent commit;
      commit.setCommitString(QString::fromUtf8(c.text));
      QApplication::sendEvent(box, &commit);
      EXPECT_EQ(box->text(), c.expected) << box->objectName().toStdString() << " commit " << c.text;
    }
  }
}

// The counterpart to the filter tests: letters and spaces typed into this box are kept, so the
// filter must not be extended to it.
TEST_F(NumericBoxTest, TheDispenserBoxHasNoFilter) {
  dispenserPulseBox->setText("");
  QTest::keyClicks(dispenserPulseBox, "a b");
  EXPECT_EQ(dispenserPulseBox->text(), "a b");
}

// The limit is on length, not on value: "999" can still be typed, which is why the boxes that need
// a cap apply it when they are left.
TEST_F(NumericBoxTest, TypingStopsAtThreeCharacters) {
  for (QLineEdit* box : NumericBoxes()) {
    box->setText("");
    QTest::keyClicks(box, "12345");
    EXPECT_EQ(box->text(), "123") << box->objectName().toStdString();
  }
}

// The context menu pastes what the keys may not type, and opening it is no
// exit from the box: "1" is not put into the empty box before the paste.
TEST_F(NumericBoxTest, ContextMenuPastesIntoTheBoxWithoutLeavingIt) {
  QApplication::clipboard()->setText("ab");
  QLineEdit* box = displayNumberBox;
  // Emptied: START has shown the unit's number in it.
  box->clear();
  // The box needs the focus first, otherwise the final hasFocus() check could not tell whether the
  // menu had taken it away for good.
  box->setFocus();

  QContextMenuEvent menu_request(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box, &menu_request);
  // The menu is still open when sendEvent returns, so it can be fetched as the active popup and
  // driven from here without a nested event loop.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    // The action is recognised by object name or, failing that, by label. The label is compared by
    // its start only, because Qt may append the shortcut to it.
    if (action->objectName() == "edit-paste" || action->text().startsWith("&Paste")) paste = action;
  }
  ASSERT_NE(paste, nullptr);
  paste->trigger();
  menu->close();

  EXPECT_EQ(box->text(), "ab");
  EXPECT_TRUE(box->hasFocus());
}

// What one of the main window's boxes holds when it is left, and what the window and the address
// in use must look like afterwards.
struct ExitCase {
  const char* name;
  // A function rather than a pointer to the box, because the parameter table is built before a
  // fixture has created its window.
  QLineEdit* (*box)(MainWindowWidgets&);
  const char* text;
  const char* expected;
  int unit_address;  // after the exit; 7 is the address before it
  // True where the exit has to convert the text and cannot. The text then stays as it is and the
  // address in use does not change.
  bool conversion_error;
};

class ExitTest : public NumericBoxTest, public testing::WithParamInterface<ExitCase> {};

// Address 7 is put in use first because it differs from the default 1 and the cap 255. An exit
// that should leave the address alone can then be told from one that resets or caps it.
TEST_P(ExitTest, LeavingTheBoxAppliesItsDefaultAndCap) {
  const ExitCase& c = GetParam();
  TypeInto(addressBox, "7");
  readModeButton->setFocus();
  // An ASSERT, since the expected addresses below mean nothing unless 7 was really taken when the
  // focus left the box.
  ASSERT_EQ(AddressOnTheWire(), 7);

  QLineEdit* box = c.box(widgets());
  box->setFocus();
  box->setText(c.text);  // set, not typed: pasting gets any text in
  // Only the focus moves and the button is not clicked, so whatever happens to the text comes from
  // the exit itself.
  readModeButton->setFocus();

  EXPECT_EQ(box->text(), c.expected);
  EXPECT_EQ(AddressOnTheWire(), c.unit_address);
  if (c.conversion_error) {
    // A failed conversion leaves three entries in this order: the error quoting the text as
    // entered, a beep, and the message about the port.
    EXPECT_EQ(Boxes(), (QStringList{QStringLiteral("error: '%1' is not a valid integer value.").arg(c.text), "beep",
                                    "message: Port COM niedostępny"}));
  } else {
    EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  }
}

QLineEdit* Adr(MainWindowWidgets& ui) { return ui.addressBox; }
QLineEdit* Impuls(MainWindowWidgets& ui) { return ui.vacuumPulseBox; }
QLineEdit* Cyfra(MainWindowWidgets& ui) { return ui.displayNumberBox; }

// For the address, 255 and 256 sit on either side of the cap, and 0 is accepted as it stands, not
// raised to the default 1. "+5" converts to 5 but keeps its sign on screen. The pulse box has the
// same default and cap, yet must leave address 7 alone. The display number is only filled in when
// empty: 999 is not capped, and "ab" raises no error because this exit converts nothing.
INSTANTIATE_TEST_SUITE_P(Boxes, ExitTest,
                         testing::Values(ExitCase{"address_empty", Adr, "", "1", 1, false},
                                         ExitCase{"address_300", Adr, "300", "255", 255, false},
                                         ExitCase{"address_256", Adr, "256", "255", 255, false},
                                         ExitCase{"address_255", Adr, "255", "255", 255, false},
                                         ExitCase{"address_0", Adr, "0", "0", 0, false},
                                         ExitCase{"address_12", Adr, "12", "12", 12, false},
                                         ExitCase{"address_not_a_number", Adr, "x1", "x1", 7, true},
                                         ExitCase{"address_negative_is_not_a_number", Adr, "-1", "-1", 7, true},
                                         ExitCase{"address_plus_sign_taken", Adr, "+5", "+5", 5, false},
                                         ExitCase{"pulse_empty", Impuls, "", "1", 7, false},
                                         ExitCase{"pulse_300", Impuls, "300", "255", 7, false},
                                         ExitCase{"pulse_40", Impuls, "40", "40", 7, false},
                                         ExitCase{"pulse_not_a_number", Impuls, "ab", "ab", 7, true},
                                         ExitCase{"pulse_negative_is_not_a_number", Impuls, "-5", "-5", 7, true},
                                         ExitCase{"digits_empty", Cyfra, "", "1", 7, false},
                                         ExitCase{"digits_999_not_capped", Cyfra, "999", "999", 7, false},
                                         ExitCase{"digits_not_a_number_not_converted", Cyfra, "ab", "ab", 7, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The same idea as ExitCase for the two boxes of the address dialog, which have different
// defaults.
struct DialogExitCase {
  const char* name;
  bool new_address_box;
  const char* text;
  const char* expected;
  bool conversion_error;
};

class DialogExitTest : public NumericBoxTest, public testing::WithParamInterface<DialogExitCase> {};

// Leaving a dialog box only tidies its text: whatever the case, nothing is written to the port and
// the address in use stays 1. Changing an address takes a click on the button, which this test
// merely focuses.
TEST_P(DialogExitTest, LeavingADialogBoxAppliesItsDefaultAndCap) {
  const DialogExitCase& c = GetParam();
  dialog = std::make_unique<AddressDialog>(*main, main.get());
  dialog->show();
  // Focus changes reach a widget only in the active window, so without this the exit handler might
  // not run.
  Reactivate(*dialog);
  QLineEdit* box =
      c.new_address_box ? Find<QLineEdit>(*dialog, "newAddressBox") : Find<QLineEdit>(*dialog, "currentAddressBox");
  box->setFocus();
  box->setText(c.text);
  Find<QPushButton>(*dialog, "changeButton")->setFocus();

  EXPECT_EQ(box->text(), c.expected);
  // Three entries is the number ExitTest spells out for a failed conversion; here only the count
  // is compared.
  EXPECT_EQ(Boxes().size(), c.conversion_error ? 3 : 0);
  EXPECT_TRUE(port.written.isEmpty());
  EXPECT_EQ(AddressOnTheWire(), 1);
}

// An empty current address becomes 1 but an empty new address becomes 2, so the two defaults never
// name the same unit. Cap and conversion are alike in both boxes.
INSTANTIATE_TEST_SUITE_P(Boxes, DialogExitTest,
                         testing::Values(DialogExitCase{"current_empty", false, "", "1", false},
                                         DialogExitCase{"current_300", false, "300", "255", false},
                                         DialogExitCase{"current_not_a_number", false, "?", "?", true},
                                         DialogExitCase{"new_empty", true, "", "2", false},
                                         DialogExitCase{"new_300", true, "300", "255", false},
                                         DialogExitCase{"new_9", true, "9", "9", false},
                                         DialogExitCase{"new_not_a_number", true, "a", "a", true},
                                         DialogExitCase{"current_negative", false, "-1", "-1", true},
                                         DialogExitCase{"new_negative", true, "-1", "-1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pasted negative number is refused as any text that is no number: it
// never wraps into a value on the wire.
TEST_F(NumericBoxTest, PastedNegativeNumbersNeverReachTheWire) {
  struct Paste {
    const char* name;
    std::function<void()> act;
  };
  // Each entry goes through a different conversion: the address is converted on leaving its box,
  // the display number only when the write button is clicked, and the new address inside the modal
  // dialog.
  const std::vector<Paste> pastes = {
      {"address, then Odczytaj",
       [&] {
         addressBox->setFocus();
         addressBox->setText("-1");
         readModeButton->setFocus();
         Click(readModeButton);
       }},
      {"display number, then Zapis",
       [&] {
         displayNumberBox->setText("-1");
         Click(writeDisplayButton);
       }},
      {"new address, then Zmień adres",
       [&] {
         // Must be scheduled before the click below, because that click opens the modal dialog and
         // does not return until it is closed.
         WhileModal([this](QDialog& dialog) {
           auto& adres = static_cast<AddressDialog&>(dialog);
           Find<QLineEdit>(adres, "newAddressBox")->setFocus();
           Find<QLineEdit>(adres, "newAddressBox")->setText("-1");
           Click(Find<QPushButton>(adres, "changeButton"));
         });
         Click(changeAddressButton);
       }},
  };
  for (const Paste& paste : pastes) {
    // Frames and message boxes are cleared for each paste, so an error raised by one action cannot
    // satisfy the check of the next.
    port.written.clear();
    desktop.events.clear();
    paste.act();
    // No frame at all also passes. A -1 cut down to one byte would be 255 and would show up as FF
    // in a frame, which differs from the one allowed here.
    for (const std::string& frame : Written()) {
      // A read from the unchanged address 1 is all that may go out.
      EXPECT_EQ(frame, "01 03 00 64 00 01 C5 D5") << paste.name;
    }
    EXPECT_TRUE(Boxes().contains("error: '-1' is not a valid integer value.")) << paste.name;
  }
}

// editingFinished would stay silent when the text is unchanged; the exit
// handler runs on every way the focus leaves.
TEST_F(NumericBoxTest, AddressIsTakenOnEveryWayOfLeavingTheBox) {
  // The same button appears twice because its second click must still count as an exit: the loop
  // puts the focus back in the address box before every way.
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"focus set elsewhere", [&] { vacuumPulseBox->setFocus(); }},
      {"tab key", [&] { QTest::keyClick(addressBox, Qt::Key_Tab); }},
      {"shift tab", [&] { QTest::keyClick(addressBox, Qt::Key_Backtab, Qt::ShiftModifier); }},
      // The unit confirms the mode written, so that the line is free.
      {"click on a button",
       [&] {
         Click(writeModeButton);
         AnswerLast();
       }},
      {"click on the same button again",
       [&] {
         Click(writeModeButton);
         AnswerLast();
       }},
  };
  for (const auto& [name, leave] : ways) {
    // 256, made by Return the text editingFinished last saw, and kept when
    // the unit is talked to at the broadcast address, which its low byte
    // names (nothing reads there): unchanged, yet the exit caps it to 255
    // and applies that.
    addressBox->setFocus();
    addressBox->setText("256");
    QTest::keyClick(addressBox, Qt::Key_Return);
    // Also moves the address in use away from 255. From the second way on, 255 is what the
    // previous way left behind, and the check after leave() would pass even if this exit did
    // nothing.
    main->model().UseAddress(BusAddress::Broadcast());
    ASSERT_EQ(addressBox->text(), "256") << name;
    leave();
    EXPECT_EQ(AddressOnTheWire(), 255) << name;
    EXPECT_FALSE(addressBox->hasFocus()) << name;
  }
}

// Switching windows takes the focus from the box too, but the user may come back to finish typing,
// so the default must not be filled in yet.
TEST_F(NumericBoxTest, AnotherWindowTakingTheKeyboardIsNoExit) {
  TypeInto(addressBox, "");
  QWidget other;
  other.show();
  other.activateWindow();
  // Sets the active window directly, because activateWindow() is only a request that a platform
  // may not honour.
  QApplication::setActiveWindow(&other);
  ASSERT_FALSE(main->isActiveWindow());
  EXPECT_EQ(addressBox->text(), "");

  main->activateWindow();
  QApplication::setActiveWindow(main.get());
  // The same empty box now gets its "1", which shows that the exit handler works and had merely
  // held back during the window switch.
  readModeButton->setFocus();
  EXPECT_EQ(addressBox->text(), "1");
}

}  // namespace
}  // namespace kvx
