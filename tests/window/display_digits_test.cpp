// "Wyswietlacz": reading and writing the number and the three digit codes,
// and the grey that marks a request outstanding.
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

class DisplayDigitsTest : public ConnectedWindowTest {
 protected:
  std::vector<QWidget*> DigitControls() {
    return {ui().Combo1cyfra, ui().Combo2cyfra, ui().Combo3cyfra, ui().EditCyfra};
  }

  void ExpectDigitColours(const char* state) {
    const bool pending = std::string(state) == "pending";
    for (QWidget* control : DigitControls()) {
      const QColor normal = control == ui().EditCyfra ? clBtnFace() : clWindow();
      EXPECT_EQ(ColorOf(control, ColorRole::Box), pending ? clSilver : normal)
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
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), typed);
  }
};

TEST_F(DisplayDigitsTest, ReadGreysTheDigitsUntilTheAnswerIsShown) {
  ExpectDigitColours("normal");
  Click(ui().ButtonCoLed);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 01 00 01 D5 CA"});
  ExpectDigitColours("pending");

  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(ui().Combo1cyfra->currentIndex(), 1);
  EXPECT_EQ(ui().Combo1cyfra->currentText(), "-----------");
  EXPECT_EQ(ui().Combo2cyfra->currentIndex(), 0);
  EXPECT_EQ(ui().Combo3cyfra->currentIndex(), 0);
  EXPECT_EQ(ui().EditCyfra->text(), "263");
  ExpectDigitColours("normal");
}

struct ReadingCase {
  const char* name;
  const char* answer;
  std::array<int, 3> codes;
  const char* number;
};

class DisplayReadingTest : public DisplayDigitsTest, public testing::WithParamInterface<ReadingCase> {};

TEST_P(DisplayReadingTest, AnswerSetsCodesAndNumber) {
  const ReadingCase& c = GetParam();
  // Typed text in a code box gives way to the code read.
  Choose(ui().Combo2cyfra, -1, "abc");
  Click(ui().ButtonCoLed);
  port.Receive(Wire(c.answer));
  EXPECT_EQ(ui().Combo1cyfra->currentIndex(), c.codes[0]);
  EXPECT_EQ(ui().Combo2cyfra->currentIndex(), c.codes[1]);
  EXPECT_EQ(ui().Combo2cyfra->currentText(), ui().Combo2cyfra->itemText(c.codes[1]));
  EXPECT_EQ(ui().Combo3cyfra->currentIndex(), c.codes[2]);
  EXPECT_EQ(ui().EditCyfra->text(), c.number);
}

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
  const char* typed;
  const char* frame;
};

class DisplayWriteTest : public DisplayDigitsTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(DisplayWriteTest, WriteSendsTheDisplayWord) {
  const WriteCase& c = GetParam();
  TypeInto(ui().EditCyfra, c.number);
  Choose(ui().Combo1cyfra, c.codes[0], c.typed);
  Choose(ui().Combo2cyfra, c.codes[1], c.typed);
  Choose(ui().Combo3cyfra, c.codes[2], c.typed);

  Click(ui().ButtonUstawCyfra);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  ExpectDigitColours("pending");
  EXPECT_EQ(ui().Combo1cyfra->count(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Words, DisplayWriteTest,
    testing::Values(
        WriteCase{"five_all_codes_0", "5", {0, 0, 0}, "", "01 10 00 01 00 01 02 00 05 67 82"},
        WriteCase{"999_codes_3_2_1", "999", {3, 2, 1}, "", "01 10 00 01 00 01 02 6F E7 CA 3B"},
        WriteCase{"text_typed_in_first_code", "5", {-1, 0, 0}, "xyz", "01 10 00 01 00 01 02 FC 05 26 82"},
        WriteCase{"text_typed_in_second_code", "5", {0, -1, 0}, "xyz", "01 10 00 01 00 01 02 F0 05 23 82"},
        WriteCase{"text_typed_in_third_code", "5", {0, 0, -1}, "xyz", "01 10 00 01 00 01 02 C0 05 37 82"},
        WriteCase{"typed_text_confirmed_with_return_is_no_item", "5", {-1, 0, 0}, "xyz\r",
                  "01 10 00 01 00 01 02 FC 05 26 82"},
        WriteCase{"typed_name_of_an_item_is_that_item", "5", {0, -1, 0}, "0-9",
                  "01 10 00 01 00 01 02 30 05 73 82"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DisplayDigitsTest, WriteWithAnEmptyNumberSendsNothingAndStaysGrey) {
  ASSERT_TRUE(ui().EditCyfra->text().isEmpty());
  ui().ButtonUstawCyfra->click();  // the box was never focused, so never left
  EXPECT_TRUE(port.written.isEmpty());
  EXPECT_EQ(Boxes(), (QStringList{"error: '' is not a valid integer value.", "beep",
                                  "message: Port COM niedostępny"}));
  ExpectDigitColours("pending");
}

TEST_F(DisplayDigitsTest, ReadingOfFourDigitsIsSentBackWholeYetTypingStaysAtThree) {
  Click(ui().ButtonCoLed);
  port.Receive(Wire("01 03 02 03 E8 B8 FA"));
  ASSERT_EQ(ui().EditCyfra->text(), "1000");

  ui().EditCyfra->setFocus();
  ui().EditCyfra->end(false);
  QTest::keyClick(ui().EditCyfra, Qt::Key_5);
  EXPECT_EQ(ui().EditCyfra->text(), "1000");

  port.written.clear();
  Click(ui().ButtonUstawCyfra);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 01 00 01 02 03 E8 A7 3F"});

  ui().EditCyfra->setFocus();
  ui().EditCyfra->end(false);
  QTest::keyClick(ui().EditCyfra, Qt::Key_Backspace);
  QTest::keyClick(ui().EditCyfra, Qt::Key_5);
  EXPECT_EQ(ui().EditCyfra->text(), "100");
}

struct AnswerCase {
  const char* name;
  const char* answer;
  const char* colours;
};

class PendingAnswerTest : public DisplayDigitsTest, public testing::WithParamInterface<AnswerCase> {};

// The confirmation of a write ends the grey, whichever register it
// confirms; the echo of a write that is not the one on the line answers
// nothing.
TEST_P(PendingAnswerTest, OnlyADisplayReadingOrAWriteConfirmationEndsTheGrey) {
  Click(ui().ButtonCoLed);
  Click(ui().Button7);  // an LED write while the display read is outstanding
  // The read gets no answer: the write goes out once its time is up.
  ASSERT_TRUE(WaitForWritten(2));
  EXPECT_EQ(Written().back(), "01 10 00 02 00 01 02 00 00 A7 B2");
  ExpectDigitColours("pending");
  port.Receive(Wire(GetParam().answer));
  ExpectDigitColours(GetParam().colours);
}

INSTANTIATE_TEST_SUITE_P(Answers, PendingAnswerTest,
                         testing::Values(AnswerCase{"none", "", "pending"},
                                         AnswerCase{"led_write_confirmed", "01 10 00 02 00 01 A0 09", "normal"},
                                         AnswerCase{"display_write_confirmed", "01 10 00 01 00 01 50 09", "pending"},
                                         AnswerCase{"modbus_exception", "01 90 02 CD C1", "pending"},
                                         AnswerCase{"bad_crc", "01 10 00 02 00 01 A0 0A", "pending"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
