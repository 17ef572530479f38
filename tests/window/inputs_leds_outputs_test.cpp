// "Wejścia", "LEDy Przyciskow" and "Wyjscia": the input colours from a
// reading, the LED and output states chosen by clicks and written at once.
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

// Drives a connected window with mouse clicks and raw answer frames, then checks two things: the
// panel colours, one letter per panel, and the exact frames written to the port. A reading goes
// from a button click through a received answer to the colours. LED and output changes go the
// other way: clicks gather in the window and one write sends the whole group. The panel lists run
// in panel number order, so a position in a colour string also tells the place of that panel's
// bits in the register. The derived fixtures add a table of cases to the same steps.
class InputsLedsOutputsTest : public ConnectedWindowTest {
 protected:
  std::vector<QLabel*> Inputs() {
    return {inputPanel1, inputPanel2, inputPanel3, inputPanel4, inputPanel5, inputPanel6, inputPanel7, inputPanel8};
  }
  std::vector<QLabel*> Leds() {
    return {ledPanel1, ledPanel2, ledPanel3, ledPanel4, ledPanel5, ledPanel6, ledPanel7, ledPanel8};
  }

  // With times at 0 nothing is clicked, so a table row can leave a panel untouched.
  void ClickPanel(QWidget* panel, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::mouseClick(panel, Qt::LeftButton);
  }

  // "Zapis" of the LEDs, then of the outputs, each write confirmed.
  void WriteLedsAndOutputs() {
    Click(writeLedsButton);
    // The answer has to come before the next click: a request still waiting holds back the
    // following one until its answer time is up.
    AnswerLast();
    Click(writeOutputsButton);
    AnswerLast();
  }
};

struct InputCase {
  // Becomes the suffix of the generated test's name, so it may hold letters, digits and
  // underscores and must be unique in its table.
  const char* name;
  const char* answer;
  char fab;
  const char* inputs;  // inputPanel1 first
};

class InputReadingTest : public InputsLedsOutputsTest, public testing::WithParamInterface<InputCase> {};

TEST_P(InputReadingTest, ReadingColoursFabAndInputs) {
  Click(readInputsButton);
  // Unit 01, function 03 (read holding registers), start register 00 04, count 00 01, then the CRC
  // with its low byte first.
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 04 00 01 C5 CB"});
  port.Receive(Wire(GetParam().answer));
  EXPECT_EQ(Colours({fabInputPanel}), std::string(1, GetParam().fab));
  EXPECT_EQ(Colours(Inputs()), GetParam().inputs);
}

// The data word is the FAB byte followed by the inputs byte, with input 1 in bit 0. In 01 81 the
// FAB byte is 1, so FAB shows R, and 81 has bits 0 and 7 set, so inputs 1 and 8 show R. FAB is
// active at exactly 1: the value 3 also has bit 0 set and still shows L.
INSTANTIATE_TEST_SUITE_P(Answers, InputReadingTest,
                         testing::Values(InputCase{"fab_inputs_1_and_8", "01 03 02 01 81 79 B4", 'R', "RLLLLLLR"},
                                         InputCase{"fab_inputs_1_and_3", "01 03 02 01 05 79 D7", 'R', "RLRLLLLL"},
                                         InputCase{"fab_byte_2_is_inactive", "01 03 02 02 05 79 27", 'L', "RLRLLLLL"},
                                         InputCase{"fab_byte_3_is_inactive", "01 03 02 03 00 B8 B4", 'L', "LLLLLLLL"},
                                         InputCase{"all_inputs", "01 03 02 00 FF F8 04", 'L', "RRRRRRRR"},
                                         // A display answer that arrives after the inputs request
                                         // cannot be told apart: one register was read either way.
                                         InputCase{"late_display_answer", "01 03 02 05 07 FA D6", 'L', "RRRLLLLL"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputsLedsOutputsTest, InputsKeepTheirColourThroughAnUnansweredReadAndADisplayAnswer) {
  // One panel's colour stands for all nine, so the checks below also need the panels to start out
  // alike.
  const QColor before = ColorOf(inputPanel1, ColorRole::kPanel);
  Click(readInputsButton);  // no answer
  Click(readDisplayButton);
  // The display read goes out once the inputs' answer time is up.
  ASSERT_TRUE(WaitForWritten(2));
  EXPECT_EQ(Written().back(), "01 03 00 01 00 01 D5 CA");
  // The same bytes colour inputs 1 to 3 in the late_display_answer case. Here the display read is
  // the request waiting, so they must leave the inputs alone.
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  for (QLabel* panel : Inputs()) EXPECT_EQ(ColorOf(panel, ColorRole::kPanel), before);
  EXPECT_EQ(ColorOf(fabInputPanel, ColorRole::kPanel), before);
}

// The automatic read of seven registers, answered late, after the inputs
// read went out: its byte count cannot answer a one-register read.
TEST_F(InputsLedsOutputsTest, LateSevenRegisterAnswerIsNotShownAsTheInputs) {
  const QColor before = ColorOf(inputPanel1, ColorRole::kPanel);
  Click(readInputsButton);
  // The byte count 0E is 14, two for each of seven registers, where the waiting read expects 02.
  // Taken as inputs, the leading 05 07 would have turned inputs 1 to 3 active.
  port.Receive(Wire("01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57"));
  for (QLabel* panel : Inputs()) EXPECT_EQ(ColorOf(panel, ColorRole::kPanel), before);
  EXPECT_EQ(ColorOf(fabInputPanel, ColorRole::kPanel), before);

  // The inputs' own answer still comes through.
  port.Receive(Wire("01 03 02 01 81 79 B4"));
  EXPECT_EQ(Colours(Inputs()), "RLLLLLLR");
}

// A write the unit refused did not take: the changes stay marked unwritten.
TEST_F(InputsLedsOutputsTest, ARefusedWriteLeavesTheChangesUnwritten) {
  for (auto [panel, write] : {std::pair{static_cast<QWidget*>(ledPanel1), writeLedsButton},
                              std::pair{static_cast<QWidget*>(outputPk1Panel), writeOutputsButton}}) {
    // Taken before the click, while the button has no mark, so that the added star can be told
    // from the button's own text.
    const QString write_text = write->text();
    ClickPanel(panel);
    EXPECT_EQ(write->text(), write_text + " *");
    Click(write);
    port.Receive(RefusalOf(port.written.back()));
    EXPECT_EQ(write->text(), write_text + " *");
  }
}

struct LedCase {
  const char* name;
  std::array<int, 8> clicks;
  const char* colours;
  const char* frame;
};

class LedTest : public InputsLedsOutputsTest, public testing::WithParamInterface<LedCase> {};

TEST_P(LedTest, ClicksStepTheLedsAndZapisWritesAllEight) {
  const LedCase& c = GetParam();
  for (size_t n = 0; n < 8; ++n) ClickPanel(Leds()[n], c.clicks[n]);
  EXPECT_EQ(Colours(Leds()), c.colours);
  // Clicks alone send nothing; the frame checked below comes from the write button.
  EXPECT_TRUE(port.written.isEmpty());
  Click(writeLedsButton);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
}

// Each LED takes two bits of the register, LED 1 the lowest, and its state runs 0, 1, 2 and back
// to 0. LED 1 at 1 and LED 2 at 2 give 1 + 2*4 = 09 in the low byte, and LED 8 at 2 gives 80 in
// the high byte. Four clicks on LED 5 wrap round to state 1, which is bit 8, so the word is 01 00.
INSTANTIATE_TEST_SUITE_P(
    Clicks, LedTest,
    testing::Values(
        LedCase{"none", {0, 0, 0, 0, 0, 0, 0, 0}, "GGGGGGGG", "01 10 00 02 00 01 02 00 00 A7 B2"},
        LedCase{"p1_once_p2_twice_p8_twice", {1, 2, 0, 0, 0, 0, 0, 2}, "LRGGGGGR", "01 10 00 02 00 01 02 80 09 06 74"},
        LedCase{
            "p3_three_times_is_back_to_grey", {0, 0, 3, 0, 0, 0, 0, 0}, "GGGGGGGG", "01 10 00 02 00 01 02 00 00 A7 B2"},
        LedCase{"all_once", {1, 1, 1, 1, 1, 1, 1, 1}, "LLLLLLLL", "01 10 00 02 00 01 02 55 55 58 DD"},
        LedCase{"p5_four_times", {0, 0, 0, 0, 4, 0, 0, 0}, "GGGGLGGG", "01 10 00 02 00 01 02 01 00 A6 22"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputsLedsOutputsTest, LedColourStepsFromThePanelsPresentColour) {
  // Colours set from outside the click path, so that colour and state disagree: both LEDs are
  // still in state 0.
  SetColor(ledPanel4, ColorRole::kPanel, kReceivedColor);
  SetColor(ledPanel5, ColorRole::kPanel, kLedRedColor);
  ClickPanel(ledPanel4);
  ClickPanel(ledPanel5);
  EXPECT_EQ(ColorOf(ledPanel4, ColorRole::kPanel), kReceivedColor);
  EXPECT_EQ(ColorOf(ledPanel5, ColorRole::kPanel), kLedDarkColor);
  // The states stepped all the same: LEDs 4 and 5 green.
  Click(writeLedsButton);
  // LED 4 in state 1 is 1 << 6 = 0040 and LED 5 in state 1 is 1 << 8 = 0100, together 01 40. The
  // frame follows the states, not the colours on show.
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 02 00 01 02 01 40 A7 D2"});
}

struct OutputCase {
  const char* name;
  std::array<int, 3> clicks;  // PK1, PK2, 12 V
  const char* colours;
  const char* frame;
};

class OutputTest : public InputsLedsOutputsTest, public testing::WithParamInterface<OutputCase> {};

TEST_P(OutputTest, ClicksSwitchTheOutputsAndZapisWritesAllThree) {
  const OutputCase& c = GetParam();
  const std::vector<QLabel*> outputs = {outputPk1Panel, outputPk2Panel, output12vPanel};
  for (size_t n = 0; n < 3; ++n) ClickPanel(outputs[n], c.clicks[n]);
  EXPECT_EQ(Colours(outputs), c.colours);
  Click(writeOutputsButton);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
}

// One bit per output: PK1 is 1, PK2 is 2 and 12 V is 4, so PK1 with 12 V writes 05. A second click
// clears the bit again, which is why PK2 clicked twice leaves just PK1's 01.
INSTANTIATE_TEST_SUITE_P(
    Clicks, OutputTest,
    testing::Values(OutputCase{"none", {0, 0, 0}, "LLL", "01 10 00 03 00 01 02 00 00 A6 63"},
                    OutputCase{"only_12v", {0, 0, 1}, "LLR", "01 10 00 03 00 01 02 00 04 A7 A0"},
                    OutputCase{"all_three", {1, 1, 1}, "RRR", "01 10 00 03 00 01 02 00 07 E7 A1"},
                    OutputCase{"pk1_and_12v", {1, 0, 1}, "RLR", "01 10 00 03 00 01 02 00 05 66 60"},
                    OutputCase{"pk2_twice_is_off_again", {1, 2, 0}, "RLL", "01 10 00 03 00 01 02 00 01 67 A3"}),
    [](const auto& info) { return std::string(info.param.name); });

// Only a left click released over the panel of a connected window counts.
TEST_F(InputsLedsOutputsTest, OnlyARealClickStepsAPanel) {
  const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> not_clicks = {
      {"right button", [](QWidget* panel) { QTest::mouseClick(panel, Qt::RightButton); }},
      {"middle button", [](QWidget* panel) { QTest::mouseClick(panel, Qt::MiddleButton); }},
      {"released outside",
       [](QWidget* panel) {
         QTest::mousePress(panel, Qt::LeftButton, {}, QPoint(5, 5));
         QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(40, 5));
       }},
      {"press only", [](QWidget* panel) { QTest::mousePress(panel, Qt::LeftButton); }},
  };
  for (const auto& [name, act] : not_clicks) {
    act(ledPanel2);
    act(outputPk2Panel);
    EXPECT_EQ(Colours({ledPanel2, outputPk2Panel}), "GL") << name;
  }
  // Colours could stay put while the states behind them moved, so the written words are checked as
  // well.
  const std::vector<std::string> all_off = {"01 10 00 02 00 01 02 00 00 A7 B2", "01 10 00 03 00 01 02 00 00 A6 63"};
  WriteLedsAndOutputs();
  EXPECT_EQ(Written(), all_off);

  Click(stopButton);
  // Clicked while disconnected; a click that was merely stored would show up in the writes after
  // Connect().
  ClickPanel(ledPanel2);
  ClickPanel(outputPk2Panel);
  EXPECT_EQ(Colours({ledPanel2, outputPk2Panel}), "GL");
  Connect();
  WriteLedsAndOutputs();
  EXPECT_EQ(Written(), all_off);
}

// START reads the groups on purpose: the unit's states (all off here)
// replace changes that were never written.
TEST_F(InputsLedsOutputsTest, ReconnectingShowsTheUnitsStatesInPlaceOfUnwrittenChanges) {
  ClickPanel(ledPanel1);
  ClickPanel(output12vPanel);
  Click(stopButton);
  Connect();
  EXPECT_EQ(Colours({ledPanel1, output12vPanel}), "GL");
  // Writing without any further click shows that the stored states were replaced too, not just the
  // colours: LED 1 would otherwise send 00 01 and 12 V 00 04.
  WriteLedsAndOutputs();
  EXPECT_EQ(Written(),
            (std::vector<std::string>{"01 10 00 02 00 01 02 00 00 A7 B2", "01 10 00 03 00 01 02 00 00 A6 63"}));
}

}  // namespace
}  // namespace kvx
