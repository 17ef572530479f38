// Every click given before STOP, or before the window closes, reaches the
// line before the port closes, even at a unit that answers nothing; what a
// lost line keeps from going out is named in the traffic log.
#include <QSignalSpy>

#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

const char* const kReadDisplay = "01 03 00 01 00 01 D5 CA";
constexpr int kClicks = 10;

class NoClickLostTest : public ConnectedWindowTest {
 protected:
  // Ten "Odczyt" of the display, at once, at a unit that stays silent.
  void ClickReadsAtASilentUnit() {
    for (int click = 0; click < kClicks; ++click) Click(readDisplayButton);
  }

  qsizetype ReadsWritten() const { return std::count(port.written.begin(), port.written.end(), Wire(kReadDisplay)); }

  QStringList LogLines() const {
    const QString text = trafficView->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
  }
};

// The close wait lasts until the last read has had its answer time: ten
// reads of 100 ms each outlast the least wait of 250 ms.
TEST_F(NoClickLostTest, StopWaitsUntilEveryReadClickedBeforeItWentOut) {
  ClickReadsAtASilentUnit();
  Click(stopButton);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  EXPECT_EQ(ReadsWritten(), kClicks);
  EXPECT_EQ(port.close_calls, 1);
}

// The window closes itself once the port has closed, with the last click out.
TEST_F(NoClickLostTest, ClosingTheWindowGetsTheLastClickOutThenQuits) {
  QSignalSpy closed(main.get(), &MainWindow::Closed);
  ClickReadsAtASilentUnit();
  main->close();
  EXPECT_TRUE(closed.isEmpty());
  EXPECT_TRUE(port.Connected());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !closed.isEmpty(); }, kWaitMs));
  EXPECT_FALSE(port.Connected());
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(ReadsWritten(), kClicks);
  EXPECT_EQ(closed.size(), 1);
  EXPECT_EQ(desktop.Count("terminate"), 0);
}

// Each read that was still waiting when the line went gets a line of its own.
TEST_F(NoClickLostTest, LostLineNamesEveryReadThatCouldNotGoOut) {
  Click(trafficViewBox);
  ClickReadsAtASilentUnit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadsWritten() == 3; }, kWaitMs));
  port.LoseLine(QStringLiteral("Connection lost on com port COM1"));

  const QString not_sent = QStringLiteral("NIE WYSŁANO: 01,03,00,01,00,01,D5,CA,");
  EXPECT_EQ(LogLines().count(not_sent), kClicks - 3) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Boxes(), QStringList{"error: Connection lost on com port COM1."});
  ExpectDisconnected();
}

}  // namespace
}  // namespace kvx
