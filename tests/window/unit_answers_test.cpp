// Whether the unit answers, shown in the status box, and the window
// following the unit to a new address once the unit acknowledges it.
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

constexpr const char* kModeAnswer = "01 03 02 01 02 38 15";
constexpr const char* kAutoRead = "01 03 00 01 00 07 55 C8";
constexpr const char* kAutoReadAnswer = "01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57";

class UnitAnswersTest : public ConnectedWindowTest {
 protected:
  QString Status() { return statusBox->text(); }

  // Once the status has turned.
  void ExpectSilent() {
    QTRY_COMPARE(Status(), QStringLiteral("BRAK ODP."));
    ConnectedWindowTest::ExpectSilent();
  }
};

TEST_F(UnitAnswersTest, AnUnansweredRequestShowsSilenceUntilTheNextValidAnswer) {
  Click(readModeButton);
  ExpectSilent();
  // Nothing else changes: no box, the groups stay enabled, START stays off.
  EXPECT_TRUE(Boxes().isEmpty());
  for (QGroupBox* group : DeviceGroups()) EXPECT_TRUE(group->isEnabled());
  EXPECT_FALSE(startButton->isEnabled());

  // An answer that fails its check is no answer.
  Click(readModeButton);
  port.Receive(Wire("01 03 02 01 02 38 16"));
  EXPECT_EQ(Status(), QStringLiteral("BRAK ODP."));

  port.Receive(Wire(kModeAnswer));
  ExpectConnected();
}

TEST_F(UnitAnswersTest, TheLogShowsOneLinePerUnansweredRequest) {
  Click(trafficViewBox);
  Click(readModeButton);
  ExpectSilent();
  Click(readModeButton);
  QTRY_COMPARE(trafficView->document()->blockCount(), 4);
  EXPECT_EQ(trafficView->toPlainText(),
            "TX: 01,03,00,64,00,01,C5,D5,\n"
            "BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5, — nic nie wróciło\n"
            "TX: 01,03,00,64,00,01,C5,D5,\n"
            "BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5, — nic nie wróciło");
}

// A read of the automatic reading goes out only once the one before it is
// answered or its answer time is up, so the status is read as each goes out.
TEST_F(UnitAnswersTest, AutomaticReadingIsSilentAfterThreeUnansweredReadsInARow) {
  Click(autoReadBox);
  // Two reads unanswered, the third answered: the count starts again.
  ASSERT_TRUE(WaitForWritten(3));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  port.Receive(Wire(kAutoReadAnswer));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));

  // Two more unanswered are not yet three in a row.
  ASSERT_TRUE(WaitForWritten(6));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  ExpectSilent();
  EXPECT_TRUE(autoReadBox->isChecked());
  EXPECT_EQ(Written(), std::vector<std::string>(static_cast<size_t>(port.written.size()), kAutoRead));
}

TEST_F(UnitAnswersTest, ABroadcastExpectsNoAnswer) {
  TypeInto(addressBox, "0");
  Click(readModeButton);
  ASSERT_EQ(Written().back(), "00 03 00 64 00 01 C4 04");
  // Nothing waits for it: the next request goes out at once.
  Click(readInputsButton);
  EXPECT_EQ(Written().back(), "00 03 00 04 00 01 C4 1A");
  QTest::qWait(static_cast<int>(timings.answer_time.count()) * 2);
  ExpectConnected();
}

// The unit answers half its answer time after each request. The
// inputs are clicked right after the display: their read goes out only
// once the display's answer came, and both answers are shown.
TEST_F(UnitAnswersTest, ASlowUnitAnswersTwoReadsClickedBackToBackInTurn) {
  const std::string display_read = "01 03 00 01 00 01 D5 CA";
  const std::string inputs_read = "01 03 00 04 00 01 C5 CB";
  SlowUnit unit(port, timings.answer_time / 2,
                {{display_read, "01 03 02 05 07 FA D6"}, {inputs_read, "01 03 02 01 81 79 B4"}});
  Click(readDisplayButton);
  Click(readInputsButton);
  EXPECT_EQ(Written(), std::vector<std::string>{display_read});

  ASSERT_TRUE(QTest::qWaitFor([&] { return unit.answers.size() == 2; }, kWaitMs));
  EXPECT_EQ(unit.answers[0].written_before, std::vector<std::string>{display_read});
  EXPECT_EQ(unit.answers[0].written_after, (std::vector<std::string>{display_read, inputs_read}));
  EXPECT_EQ(unit.answers[1].written_after, (std::vector<std::string>{display_read, inputs_read}));
  EXPECT_EQ(displayNumberBox->text(), "263");
  EXPECT_EQ(digit1Box->currentIndex(), 1);
  EXPECT_EQ(ColorOf(fabInputPanel, ColorRole::kPanel), kOnColor);
  EXPECT_EQ(ColorOf(inputPanel1, ColorRole::kPanel), kOnColor);
  EXPECT_EQ(ColorOf(inputPanel2, ColorRole::kPanel), kOffColor);
  EXPECT_EQ(ColorOf(inputPanel8, ColorRole::kPanel), kOnColor);
  ExpectConnected();
}

TEST_F(UnitAnswersTest, StopAndStartBeginAgainWithAnAnsweringUnit) {
  Click(readModeButton);
  ExpectSilent();
  Click(stopButton);
  ExpectDisconnected();
  Click(startButton);
  ExpectConnected();
}

// The unit answers a change of its address from the old one, then moves.
TEST_F(UnitAnswersTest, TheWindowFollowsTheUnitOnceItAcknowledgesItsNewAddress) {
  WhileModal([&](QDialog& dialog) {
    TypeInto(dialog.findChild<QLineEdit*>("newAddressBox"), "7");
    QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
  });
  Click(changeAddressButton);
  ASSERT_EQ(Written(), std::vector<std::string>{"01 10 00 64 00 01 02 07 02 2D 85"});

  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(addressBox->text(), "7");
  EXPECT_EQ(AddressOnTheWire(), 7);
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
}

TEST_F(UnitAnswersTest, OtherWriteEchoesLeaveTheAddressAlone) {
  modeBox->setCurrentIndex(1);
  Click(writeModeButton);
  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(addressBox->text(), "1");
  EXPECT_EQ(AddressOnTheWire(), 1);
}

}  // namespace
}  // namespace kvx
