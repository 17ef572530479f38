// Whether the unit answers, shown in the status box, and the window
// following the unit to a new address once the unit acknowledges it.
#include "link/answer_watch.h"
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

constexpr const char* kReadMode = "01 03 00 64 00 01 C5 D5";
constexpr const char* kModeAnswer = "01 03 02 01 02 38 15";

class UnitAnswersTest : public ConnectedWindowTest {
 protected:
  QString Status() { return ui().Edit_logon->text(); }
  QColor StatusColour() { return ColorOf(ui().Edit_logon, ColorRole::Box); }

  void ExpectSilent() {
    QTRY_COMPARE(Status(), QStringLiteral("BRAK ODPOWIEDZI"));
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
  EXPECT_EQ(Status(), QStringLiteral("BRAK ODPOWIEDZI"));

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

TEST_F(UnitAnswersTest, AutomaticReadingIsSilentAfterThreeUnansweredReadsInARow) {
  main->timer().stop();
  Click(ui().AutoBox);
  const auto next_read = [this] {
    Tick(*main);
    Tick(*main);
  };
  // Two reads unanswered, the third answered: the count starts again.
  next_read();
  next_read();
  next_read();
  port.Receive(Wire("01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57"));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));

  next_read();
  next_read();
  next_read();
  ExpectSilent();
  EXPECT_TRUE(ui().AutoBox->isChecked());
}

TEST_F(UnitAnswersTest, ABroadcastExpectsNoAnswer) {
  TypeInto(ui().EditAdr, "0");
  Click(ui().Button13);
  ASSERT_EQ(Written().back(), "00 03 00 64 00 01 C4 04");
  QTest::qWait(static_cast<int>(AnswerWatch::kAnswerTime.count()) * 2);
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

TEST_F(UnitAnswersTest, OtherWriteEchoesLeaveTheAddressAlone) {
  ui().ComboTryb->setCurrentIndex(1);
  Click(ui().Button12);
  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(ui().EditAdr->text(), "1");
  EXPECT_EQ(AddressOnTheWire(), 1);
}

}  // namespace
}  // namespace kvx
