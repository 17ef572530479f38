// "Wyswietlacz": reading and writing the number and the three digit codes,
// the silver that marks a request outstanding, and the grey text of a
// display that is not current.
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

// Drives the display controls of a connected window and compares the frames written to the fake
// port, the texts shown and the box colours. A click puts a request on the port, the digits turn
// grey, and a hand-fed answer decides whether they return to normal. One 16-bit register word
// carries everything: bits 0-9 the number, bits 10-11 the first code, 12-13 the second, 14-15 the
// third. The parameterized fixtures below add tables of cases for reading, writing and the answers
// that end the grey.
class DisplayDigitsTest : public ConnectedWindowTest {
 protected:
  std::vector<QWidget*> DigitControls() { return {digit1Box, digit2Box, digit3Box, displayNumberBox}; }

  // Any state other than the exact text "pending" is checked as normal, so a misspelt one would
  // not be noticed here.
  void ExpectDigitColours(const char* state) {
    const bool pending = std::string(state) == "pending";
    for (QWidget* control : DigitControls()) {
      // At rest the number box has the button colour while the three code boxes have the box
      // colour, so one expected colour would not do for all four.
      const QColor normal = control == displayNumberBox ? SystemButtonColor() : SystemBoxColor();
      EXPECT_EQ(ColorOf(control, ColorRole::kBox), pending ? kPendingColor : normal)
          << state << " " << control->objectName().toStdString();
    }
  }

  // An item chosen from the list, or (index -1) text typed into the box.
  static void Choose(QComboBox* combo, int index, const char* typed) {
    if (index >= 0) {
      combo->setCurrentIndex(index);
      return;
    }
    combo->setFocus();
    // With the old text selected the typed keys replace it; otherwise they would be added to the
    // item's text.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), typed);
  }
};

// The unit did not take the request, but it answered: nothing is waiting.
TEST_F(DisplayDigitsTest, ARefusalEndsTheGreyOfAReadAndOfAWrite) {
  // The write in the second round needs a valid number, since an empty box sends nothing.
  displayNumberBox->setText("5");
  for (QPushButton* button : {readDisplayButton, writeDisplayButton}) {
    // Leaves just this round's request in the list, so the size check and the refusal built from
    // the last frame both refer to it.
    port.written.clear();
    Click(button);
    ASSERT_EQ(port.written.size(), 1);
    ExpectDigitColours("pending");
    port.Receive(RefusalOf(port.written.back()));
    ExpectDigitColours("normal");
  }
}

TEST_F(DisplayDigitsTest, ReadGreysTheDigitsUntilTheAnswerIsShown) {
  ExpectDigitColours("normal");
  Click(readDisplayButton);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 01 00 01 D5 CA"});
  ExpectDigitColours("pending");

  // 0x0507 is 1 * 1024 + 263: first code 1, the other two 0, number 263.
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(digit1Box->currentIndex(), 1);
  EXPECT_EQ(digit1Box->currentText(), "-----------");
  EXPECT_EQ(digit2Box->currentIndex(), 0);
  EXPECT_EQ(digit3Box->currentIndex(), 0);
  EXPECT_EQ(displayNumberBox->text(), "263");
  ExpectDigitColours("normal");
}

struct ReadingCase {
  const char* name;
  const char* answer;
  std::array<int, 3> codes;
  // Compared as text because the padding matters: 7 must read "007".
  const char* number;
};

class DisplayReadingTest : public DisplayDigitsTest, public testing::WithParamInterface<ReadingCase> {};

TEST_P(DisplayReadingTest, AnswerSetsCodesAndNumber) {
  const ReadingCase& c = GetParam();
  // Typed text in a code box gives way to the code read.
  Choose(digit2Box, -1, "abc");
  Click(readDisplayButton);
  port.Receive(Wire(c.answer));
  EXPECT_EQ(digit1Box->currentIndex(), c.codes[0]);
  EXPECT_EQ(digit2Box->currentIndex(), c.codes[1]);
  // The index alone would not show leftover typing: an editable combo box's current text is
  // whatever its line edit holds.
  EXPECT_EQ(digit2Box->currentText(), digit2Box->itemText(c.codes[1]));
  EXPECT_EQ(digit3Box->currentIndex(), c.codes[2]);
  EXPECT_EQ(displayNumberBox->text(), c.number);
}

// The cases reach both ends of each field: 0xC000 sets just the top two bits, giving third code 3
// and number "000", while 0xFFFF gives 3, 3, 3 and 1023. Padding is to three digits, so 1000 keeps
// its four.
INSTANTIATE_TEST_SUITE_P(
    Answers, DisplayReadingTest,
    testing::Values(ReadingCase{"number_263_first_code_1", "01 03 02 05 07 FA D6", {1, 0, 0}, "263"},
                    ReadingCase{"seven_with_leading_zeros", "01 03 02 00 07 F9 86", {0, 0, 0}, "007"},
                    ReadingCase{"forty_two_with_a_leading_zero", "01 03 02 00 2A 39 9B", {0, 0, 0}, "042"},
                    ReadingCase{"third_code_only", "01 03 02 C0 00 E8 44", {0, 0, 3}, "000"},
                    ReadingCase{"thousand_keeps_four_digits", "01 03 02 03 E8 B8 FA", {0, 0, 0}, "1000"},
                    ReadingCase{"all_bits_set", "01 03 02 FF FF B9 F4", {3, 3, 3}, "1023"},
                    // RS-485 drivers often leave a byte behind the answer.
                    ReadingCase{"stray_byte_after_the_answer", "01 03 02 05 07 FA D6 FF", {1, 0, 0}, "263"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  const char* number;
  std::array<int, 3> codes;  // -1: the text below typed instead
  // Goes into each box whose code is -1 and is ignored for the others; a "\r" in it presses
  // Return.
  const char* typed;
  const char* frame;
};

class DisplayWriteTest : public DisplayDigitsTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(DisplayWriteTest, WriteSendsTheDisplayWord) {
  const WriteCase& c = GetParam();
  TypeInto(displayNumberBox, c.number);
  Choose(digit1Box, c.codes[0], c.typed);
  Choose(digit2Box, c.codes[1], c.typed);
  Choose(digit3Box, c.codes[2], c.typed);

  Click(writeDisplayButton);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  ExpectDigitColours("pending");
  // An editable combo box can add typed text to its list on Return; the four items must stay four,
  // or codes would no longer fit their two bits.
  EXPECT_EQ(digit1Box->count(), 4);
}

// 999 with codes 3, 2, 1 is 1 << 14 | 2 << 12 | 3 << 10 | 999 = 0x6FE7. Text matching no item
// counts as -1, whose shifted bits also fill the fields above: with number 5, typing in the first
// box gives 0xFC05, in the second 0xF005, in the third 0xC005. "0-9" is item 3, so in the second
// box it gives 0x3005.
INSTANTIATE_TEST_SUITE_P(
    Words, DisplayWriteTest,
    testing::Values(
        WriteCase{"five_all_codes_0", "5", {0, 0, 0}, "", "01 10 00 01 00 01 02 00 05 67 82"},
        WriteCase{"999_codes_3_2_1", "999", {3, 2, 1}, "", "01 10 00 01 00 01 02 6F E7 CA 3B"},
        WriteCase{"text_typed_in_first_code", "5", {-1, 0, 0}, "xyz", "01 10 00 01 00 01 02 FC 05 26 82"},
        WriteCase{"text_typed_in_second_code", "5", {0, -1, 0}, "xyz", "01 10 00 01 00 01 02 F0 05 23 82"},
        WriteCase{"text_typed_in_third_code", "5", {0, 0, -1}, "xyz", "01 10 00 01 00 01 02 C0 05 37 82"},
        WriteCase{"typed_text_confirmed_with_return_is_no_item",
                  "5",
                  {-1, 0, 0},
                  "xyz\r",
                  "01 10 00 01 00 01 02 FC 05 26 82"},
        WriteCase{"typed_name_of_an_item_is_that_item", "5", {0, -1, 0}, "0-9", "01 10 00 01 00 01 02 30 05 73 82"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayDigitsTest, WriteWithAnEmptyNumberSendsNothingAndStaysGrey) {
  // START has shown the unit's number: the technician has emptied the box.
  displayNumberBox->clear();
  writeDisplayButton->click();  // the box was never focused, so never left
  EXPECT_TRUE(port.written.isEmpty());
  // The order counts: the failed conversion of the empty text is reported first, then come the
  // beep and the port message.
  EXPECT_EQ(Boxes(), (QStringList{"error: '' is not a valid integer value.", "beep", "message: Port COM niedostępny"}));
  ExpectDigitColours("pending");
}

// A read left without an answer waits for nothing: the silver ends, and the
// display is drawn as not current until an answer brings it (here its own,
// come late).
TEST_F(DisplayDigitsTest, AReadLeftUnansweredEndsTheSilverAndLooksStaleUntilAnAnswer) {
  EXPECT_EQ(Looks(DigitControls()), "cccc");
  Click(readDisplayButton);
  ExpectDigitColours("pending");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ColorOf(displayNumberBox, ColorRole::kBox) != kPendingColor; }, kWaitMs));
  ExpectDigitColours("normal");
  EXPECT_EQ(Looks(DigitControls()), "ssss");

  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(displayNumberBox->text(), "263");
  EXPECT_EQ(Looks(DigitControls()), "cccc");
  ExpectDigitColours("normal");
}

TEST_F(DisplayDigitsTest, ReadingOfFourDigitsIsSentBackWholeYetTypingStaysAtThree) {
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 03 E8 B8 FA"));
  ASSERT_EQ(displayNumberBox->text(), "1000");

  displayNumberBox->setFocus();
  // Moves the cursor to the end without selecting, as a key typed over a selection would replace
  // it.
  displayNumberBox->end(false);
  QTest::keyClick(displayNumberBox, Qt::Key_5);
  EXPECT_EQ(displayNumberBox->text(), "1000");

  // Drops the read request, so the comparison below sees the write alone.
  port.written.clear();
  Click(writeDisplayButton);
  // 0x03E8 is 1000: the number goes out with all four digits, though typing could not have
  // produced it.
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 01 00 01 02 03 E8 A7 3F"});

  displayNumberBox->setFocus();
  displayNumberBox->end(false);
  QTest::keyClick(displayNumberBox, Qt::Key_Backspace);
  // Backspace leaves "100", already three digits, so the 5 is refused again.
  QTest::keyClick(displayNumberBox, Qt::Key_5);
  EXPECT_EQ(displayNumberBox->text(), "100");
}

struct AnswerCase {
  const char* name;
  const char* answer;
  // Passed to ExpectDigitColours, "pending" or "normal".
  const char* colours;
};

class PendingAnswerTest : public DisplayDigitsTest, public testing::WithParamInterface<AnswerCase> {};

// The silver of a display write whose number was none, so that nothing went
// out: the confirmation of a write ends it, whichever register it confirms;
// the echo of a write that is not the one on the line answers nothing, and
// the LED write's refusal or silence is the LEDs' own.
TEST_P(PendingAnswerTest, OnlyADisplayReadingOrAWriteConfirmationEndsTheGrey) {
  displayNumberBox->clear();
  writeDisplayButton->click();
  ASSERT_TRUE(port.written.isEmpty());
  Click(writeLedsButton);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 02 00 01 02 00 00 A7 B2"});
  ExpectDigitColours("pending");
  const std::string answer = GetParam().answer;
  if (answer.empty()) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  } else {
    port.Receive(Wire(answer.c_str()));
  }
  ExpectDigitColours(GetParam().colours);
}

// The request on the line is the write to register 2, so the confirmation naming register 1 does
// not match it. Function 0x90 is 0x10 with the top bit set, a refusal of the LED write, and it
// leaves the digits grey, unlike a refusal of the display's own request. The bad CRC ends in 0A
// where the valid frame has 09.
INSTANTIATE_TEST_SUITE_P(Answers, PendingAnswerTest,
                         testing::Values(AnswerCase{"none", "", "pending"},
                                         AnswerCase{"led_write_confirmed", "01 10 00 02 00 01 A0 09", "normal"},
                                         AnswerCase{"display_write_confirmed", "01 10 00 01 00 01 50 09", "pending"},
                                         AnswerCase{"modbus_exception", "01 90 02 CD C1", "pending"},
                                         AnswerCase{"bad_crc", "01 10 00 02 00 01 A0 0A", "pending"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
