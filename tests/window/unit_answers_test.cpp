// Whether the unit answers, shown in the status box, and the window
// following the unit to a new address once the unit acknowledges it.
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

using std::chrono_literals::operator""ms;

constexpr const char* kModeAnswer = "01 03 02 01 02 38 15";
constexpr const char* kAutoRead = "01 03 00 01 00 07 55 C8";
constexpr const char* kAutoReadAnswer = "01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57";

class UnitAnswersTest : public ConnectedWindowTest {
 protected:
  QString Status() { return ui().Edit_logon->text(); }
  QColor StatusColour() { return ColorOf(ui().Edit_logon, ColorRole::Box); }

  void ExpectSilent() {
    QTRY_COMPARE(Status(), QStringLiteral("BRAK ODP."));
    EXPECT_EQ(StatusColour(), clOrange);
  }
};

TEST_F(UnitAnswersTest, AnUnansweredRequestShowsSilenceUntilTheNextValidAnswer) {
  Click(ui().Button13);
  ExpectSilent();
  // Nothing else changes: no box, the groups stay enabled, START stays off.
  EXPECT_TRUE(Boxes().isEmpty());
  for (QGroupBox* group : DeviceGroups()) EXPECT_TRUE(group->isEnabled());
  EXPECT_FALSE(ui().Button_polacz->isEnabled());

  // An answer that fails its check is no answer.
  Click(ui().Button13);
  port.Receive(Wire("01 03 02 01 02 38 16"));
  EXPECT_EQ(Status(), QStringLiteral("BRAK ODP."));

  port.Receive(Wire(kModeAnswer));
  ExpectConnected();
}

TEST_F(UnitAnswersTest, TheLogShowsOneLinePerUnansweredRequest) {
  Click(ui().BoxSerwis);
  Click(ui().Button13);
  ExpectSilent();
  Click(ui().Button13);
  QTRY_COMPARE(ui().trm->document()->blockCount(), 4);
  EXPECT_EQ(ui().trm->toPlainText(),
            "TX: 01,03,00,64,00,01,C5,D5,\n"
            "BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5,\n"
            "TX: 01,03,00,64,00,01,C5,D5,\n"
            "BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5,");
}

// A read of the automatic reading goes out only once the one before it is
// answered or its answer time is up, so the status is read as each goes out.
TEST_F(UnitAnswersTest, AutomaticReadingIsSilentAfterThreeUnansweredReadsInARow) {
  Click(ui().AutoBox);
  // Two reads unanswered, the third answered: the count starts again.
  ASSERT_TRUE(WaitForWritten(3));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  port.Receive(Wire(kAutoReadAnswer));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));

  // Two more unanswered are not yet three in a row.
  ASSERT_TRUE(WaitForWritten(6));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  ExpectSilent();
  EXPECT_TRUE(ui().AutoBox->isChecked());
  EXPECT_EQ(Written(), std::vector<std::string>(static_cast<size_t>(port.written.size()), kAutoRead));
}

TEST_F(UnitAnswersTest, ABroadcastExpectsNoAnswer) {
  TypeInto(ui().EditAdr, "0");
  Click(ui().Button13);
  ASSERT_EQ(Written().back(), "00 03 00 64 00 01 C4 04");
  // Nothing waits for it: the next request goes out at once.
  Click(ui().Button9);
  EXPECT_EQ(Written().back(), "00 03 00 04 00 01 C4 1A");
  QTest::qWait(static_cast<int>(Timings{}.answer_time.count()) * 2);
  ExpectConnected();
}

// The unit answers 250 ms after each request, within the answer time. The
// inputs are clicked right after the display: their read goes out only
// once the display's answer came, and both answers are shown.
TEST_F(UnitAnswersTest, ASlowUnitAnswersTwoReadsClickedBackToBackInTurn) {
  const std::string display_read = "01 03 00 01 00 01 D5 CA";
  const std::string inputs_read = "01 03 00 04 00 01 C5 CB";
  SlowUnit unit(port, 250ms, {{display_read, "01 03 02 05 07 FA D6"}, {inputs_read, "01 03 02 01 81 79 B4"}});
  Click(ui().ButtonCoLed);
  Click(ui().Button9);
  EXPECT_EQ(Written(), std::vector<std::string>{display_read});

  ASSERT_TRUE(QTest::qWaitFor([&] { return unit.answers.size() == 2; }, kWaitMs));
  EXPECT_EQ(unit.answers[0].written_before, std::vector<std::string>{display_read});
  EXPECT_EQ(unit.answers[0].written_after, (std::vector<std::string>{display_read, inputs_read}));
  EXPECT_EQ(unit.answers[1].written_after, (std::vector<std::string>{display_read, inputs_read}));
  EXPECT_EQ(ui().EditCyfra->text(), "263");
  EXPECT_EQ(ui().Combo1cyfra->currentIndex(), 1);
  EXPECT_EQ(ColorOf(ui().PanelFAB, ColorRole::Panel), clRed);
  EXPECT_EQ(ColorOf(ui().IN1, ColorRole::Panel), clRed);
  EXPECT_EQ(ColorOf(ui().IN2, ColorRole::Panel), clLime);
  EXPECT_EQ(ColorOf(ui().IN8, ColorRole::Panel), clRed);
  ExpectConnected();
}

TEST_F(UnitAnswersTest, StopAndStartBeginAgainWithAnAnsweringUnit) {
  Click(ui().Button13);
  ExpectSilent();
  Click(ui().Button_rozlacz);
  ExpectDisconnected();
  Click(ui().Button_polacz);
  ExpectConnected();
}

// The unit answers a change of its address from the old one, then moves.
TEST_F(UnitAnswersTest, TheWindowFollowsTheUnitOnceItAcknowledgesItsNewAddress) {
  WhileModal([&](QDialog& dialog) {
    TypeInto(dialog.findChild<QLineEdit*>("EditNAdres"), "7");
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
  });
  Click(ui().Button4);
  ASSERT_EQ(Written(), std::vector<std::string>{"01 10 00 64 00 01 02 07 02 2D 85"});

  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(ui().EditAdr->text(), "7");
  EXPECT_EQ(AddressOnTheWire(), 7);
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
}

// 0 is the broadcast address: following the unit there would make every
// request a broadcast that nothing answers. The dialog still sends it.
TEST_F(UnitAnswersTest, TheWindowStaysWhenTheUnitAcknowledgesAddress0) {
  WhileModal([&](QDialog& dialog) {
    TypeInto(dialog.findChild<QLineEdit*>("EditNAdres"), "0");
    QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
  });
  Click(ui().Button4);
  ASSERT_EQ(Written(), std::vector<std::string>{"01 10 00 64 00 01 02 00 02 2F B5"});

  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(ui().EditAdr->text(), "1");
  EXPECT_EQ(AddressOnTheWire(), 1);
}

TEST_F(UnitAnswersTest, OtherWriteEchoesLeaveTheAddressAlone) {
  ui().ComboTryb->setCurrentIndex(1);
  Click(ui().Button12);
  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(ui().EditAdr->text(), "1");
  EXPECT_EQ(AddressOnTheWire(), 1);
}

}  // namespace
}  // namespace kvx
