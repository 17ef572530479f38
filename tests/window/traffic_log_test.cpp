// "Serwis": the coloured hex log of every frame sent and every receive buffer.
#include <QTextBlock>

#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

class TrafficLogTest : public ConnectedWindowTest {
 protected:
  void SwitchLog() { Click(ui().BoxSerwis); }

  QStringList Lines() {
    const QString text = ui().trm->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
  }

  // 'R' red, 'B' blue, per line.
  std::string LineColours() {
    std::string colours;
    for (QTextBlock block = ui().trm->document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty()) continue;
      const QColor colour = block.begin().fragment().charFormat().foreground().color();
      colours += colour == clRed ? 'R' : colour == clBlue ? 'B' : '?';
    }
    return colours;
  }
};

TEST_F(TrafficLogTest, SwitchingOnShowsAnEmptyLogAndWidensTheWindow) {
  const int narrow = main->width();
  EXPECT_EQ(ui().trm->toPlainText(), "trm");

  SwitchLog();
  EXPECT_TRUE(ui().BoxSerwis->isChecked());
  EXPECT_TRUE(ui().Grouptrm->isVisible());
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_GT(main->width(), narrow);
  EXPECT_EQ(main->width(), ui().Grouptrm->geometry().right() + 1);

  Click(ui().ButtonCoLed);
  SwitchLog();
  EXPECT_FALSE(ui().Grouptrm->isVisible());
  EXPECT_EQ(main->width(), narrow);
  Click(ui().ButtonCoLed);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});

  SwitchLog();
  EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(TrafficLogTest, RequestGivesOneRedLineWithTheWholeFrame) {
  SwitchLog();
  Click(ui().ButtonCoLed);
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});
  EXPECT_EQ(LineColours(), "R");
}

struct RxCase {
  const char* name;
  std::vector<const char*> chunks;
  QStringList lines;
};

class RxLogTest : public TrafficLogTest, public testing::WithParamInterface<RxCase> {};

TEST_P(RxLogTest, EveryChunkLogsTheWholeBufferInBlue) {
  SwitchLog();
  for (const char* chunk : GetParam().chunks) port.Receive(Wire(chunk));
  EXPECT_EQ(Lines(), GetParam().lines);
  EXPECT_EQ(LineColours(), std::string(static_cast<size_t>(GetParam().lines.size()), 'B'));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, RxLogTest,
    testing::Values(RxCase{"answer_in_two_chunks",
                           {"01 03", "02 00 2A 39 9B"},
                           {"RX: 01,03,", "RX: 01,03,02,00,2A,39,9B,"}},
                    RxCase{"upper_case_letters_and_leading_zeros",
                           {"01 03 02 A0 FF 80 04"},
                           {"RX: 01,03,02,A0,FF,80,04,"}},
                    RxCase{"bytes_the_parser_drops_are_shown", {"7F"}, {"RX: 7F,"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficLogTest, ClrEmptiesTheLogAndTheNextLineIsTheFirst) {
  SwitchLog();
  Click(ui().ButtonCoLed);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  Click(ui().Button2);
  EXPECT_TRUE(Lines().isEmpty());
  Click(ui().Button9);
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,04,00,01,C5,CB,"});
}

// Each line takes the focus, so a box that had it is left: its exit runs.
TEST_F(TrafficLogTest, EveryLineMovesTheFocusToTheLog) {
  SwitchLog();
  TypeInto(ui().EditAdr, "");
  port.Receive(Wire("01 03"));
  EXPECT_TRUE(ui().trm->hasFocus());
  EXPECT_EQ(ui().EditAdr->text(), "1");
  EXPECT_EQ(ui().trm->textCursor().position(), ui().trm->document()->characterCount() - 1);
}

TEST_F(TrafficLogTest, OldestLinesGoBeyondFiveThousand) {
  SwitchLog();
  for (int n = 0; n < 5002; ++n) {
    main->session().SendFrame(Bytes{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  }
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 5000);
  EXPECT_EQ(lines.front(), "TX: 00,02,");
  EXPECT_EQ(lines.back(), "TX: 13,89,");
}

}  // namespace
}  // namespace kvx
