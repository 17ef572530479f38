// START, STOP, a lost line and a failed port switch against the virtual unit.
#include <QDir>
#include <QPixmap>

#include "session/timings.h"
#include "tests/e2e/unit_window_fixture.h"

namespace kvx {
namespace {

TEST_F(UnitWindowTest, StartReadsTheVersionAndModeOfTheUnit) {
  Start();
  ASSERT_EQ(portBox->currentText().toStdString(), unit->port_path());
  QTest::mouseClick(startButton, Qt::LeftButton);
  ASSERT_TRUE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));

  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
  EXPECT_EQ(modeBox->currentText(), "Mod Bus");
  EXPECT_TRUE(desktop.Boxes().isEmpty());

  // A picture of the connected window, to check that every caption is whole.
  QDir().mkpath(KVX_SCREENSHOT_DIR);
  const QString shot = QStringLiteral(KVX_SCREENSHOT_DIR "/main-window-connected.png");
  EXPECT_TRUE(main->grab().save(shot));
  std::printf("screenshot: %s\n", qPrintable(shot));
}

// An answer that reaches the tool in pieces is still taken whole, and noise
// on the line before it is skipped.
TEST_F(UnitWindowTest, AnswersInPiecesAndAfterNoiseAreStillApplied) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.split = sim::SplitMode::kOneByte;
    faults.chunk_gap = std::chrono::milliseconds(2);
    faults.noise_before_answer = {0xFF, 0x00};
    faults.answer_delay = std::chrono::milliseconds(20);
    model.SetFaults(faults);
    model.state().firmware_version = 255;
    model.state().mode = 2;
  });
  Start();
  QTest::mouseClick(startButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "2.55"; }, kWaitMs));
  EXPECT_EQ(modeBox->currentText(), "Dozownik");
}

TEST_F(UnitWindowTest, StopClosesThePortAfterTheCloseWait) {
  ConnectToUnit();
  // A read whose answer is still on its way when STOP is clicked.
  unit->WithModel([this](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.answer_delay = timings.answer_time / 2;
    model.SetFaults(faults);
    model.state().firmware_version = 100;
  });
  QTest::mouseClick(readModeButton, Qt::LeftButton);

  QTest::mouseClick(stopButton, Qt::LeftButton);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(port.Connected());
  // The port stays open long enough for the answer to be taken and shown.
  EXPECT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "1.00"; }, kWaitMs));
  ASSERT_TRUE(WaitForPortClosed());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();

  // The unit is free again: a new START connects at once.
  QTest::mouseClick(startButton, Qt::LeftButton);
  EXPECT_TRUE(port.Connected());
}

// START pressed while STOP waits to close the port keeps the port: the window
// shows the state the port is in, and the unit still answers through it.
// START comes right after STOP, or from the event loop while the wait runs.
class StartDuringTheCloseWaitTest : public UnitWindowTest, public testing::WithParamInterface<int> {};

TEST_P(StartDuringTheCloseWaitTest, KeepsThePortOpen) {
  ConnectToUnit();
  unit->WithModel([](sim::DeviceModel& model) { model.state().firmware_version = 100; });

  QTest::mouseClick(stopButton, Qt::LeftButton);
  ASSERT_TRUE(port.Connected());
  bool started = false;
  const auto start = [&] {
    QTest::mouseClick(startButton, Qt::LeftButton);
    started = true;
  };
  if (GetParam() == 0) {
    start();
  } else {
    QTimer::singleShot(timings.close_wait * GetParam() / 100, start);
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, kWaitMs));
  }
  // Well past the moment the port would have closed.
  QTest::qWait(static_cast<int>(2 * timings.close_wait.count()));

  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_TRUE(optionsGroup->isEnabled());
  // START's version read was answered, and the next click reaches the unit.
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "1.00"; }, kWaitMs));
  unit->WithModel([](sim::DeviceModel& model) { model.state().firmware_version = 12; });
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();

  // STOP once more closes it as always.
  QTest::mouseClick(stopButton, Qt::LeftButton);
  EXPECT_TRUE(WaitForPortClosed());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
}

// When START is clicked after STOP, in hundredths of the close wait.
INSTANTIATE_TEST_SUITE_P(Clicks, StartDuringTheCloseWaitTest, testing::Values(0, 30),
                         [](const auto& info) { return info.param == 0 ? "RightAfterStop" : "DuringTheWait"; });

TEST_F(UnitWindowTest, UnitHangingUpGivesOneBoxAndTheDisconnectedState) {
  Start();
  QTest::mouseClick(startButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));

  unit->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop.Boxes().isEmpty(); }, kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == QStringLiteral("ROZŁĄCZONY"); }, kWaitMs));
  // Let a flood show itself if there were one.
  QTest::qWait(static_cast<int>(3 * timings.answer_time.count()));

  const QStringList boxes = desktop.Boxes();
  ASSERT_EQ(boxes.size(), 1) << boxes.join(" | ").toStdString();
  EXPECT_TRUE(boxes[0].startsWith("error: ")) << boxes[0].toStdString();
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_FALSE(optionsGroup->isEnabled());
}

TEST_F(UnitWindowTest, PortSwitchThatFailsWhileConnectedEndsDisconnected) {
  const QString missing = QDir::temp().filePath("kvx-no-such-port");
  Start(missing);
  QTest::mouseClick(startButton, Qt::LeftButton);
  ASSERT_TRUE(port.Connected());

  portBox->setCurrentIndex(1);
  emit portBox->activated(1);

  EXPECT_EQ(desktop.Boxes(), QStringList{"error: Unable to open com port (Error: 2)\nPortu " + missing +
                                         " nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę portów."});
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
}

}  // namespace
}  // namespace kvx
