// The virtual unit falling silent, answering slowly, answering at another
// address, moving to a new one, and the window remembering its port across a
// restart.
#include <QCheckBox>
#include <QGroupBox>

#include "panel/address_dialog.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/support/hex.h"
#include "tests/support/type_into.h"
#include "widgets/colors.h"

namespace kvx {
namespace {

class UnitAnswersEndToEndTest : public UnitWindowTest {
 protected:
  QString Status() { return statusBox->text(); }

  bool WaitForStatus(const QString& text) {
    return QTest::qWaitFor([&] { return Status() == text; }, kWaitMs);
  }

  void SilentFromNextFrame() {
    unit->WithModel([](sim::DeviceModel& model) {
      sim::Faults faults;
      faults.silent_from_frame = model.frames_received() + 1;
      model.SetFaults(faults);
    });
  }

  void AnswerAgain() {
    unit->WithModel([](sim::DeviceModel& model) { model.SetFaults({}); });
  }

  void Leave(QLineEdit* box, const QString& text) {
    TypeInto(box, text);
    readModeButton->setFocus();
  }
};

TEST_F(UnitAnswersEndToEndTest, AUnitThatFallsSilentIsShownSoUntilItAnswersAgain) {
  ConnectToUnit();
  SilentFromNextFrame();
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODP."));
  EXPECT_TRUE(desktop.Boxes().isEmpty());

  AnswerAgain();
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, AutomaticReadingOfASilentUnitShowsSilence) {
  ConnectToUnit();
  SilentFromNextFrame();
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODP."));
  EXPECT_TRUE(autoReadBox->isChecked());

  AnswerAgain();
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

// Two reads clicked together at a unit that takes its time (within the
// answer time): the second goes out only once the first is answered, and
// both answers reach the window.
TEST_F(UnitAnswersEndToEndTest, ReadsClickedTogetherReachASlowUnitOneAfterTheOther) {
  const std::chrono::milliseconds delay = timings.answer_time / 2;
  unit->WithModel(HoldDisplay);
  ConnectToUnit();
  unit->WithModel([&](sim::DeviceModel& model) {
    // After START's read of the inputs, so that only the click shows them.
    HoldDisplayAndInputs(model);
    sim::Faults faults;
    faults.answer_delay = delay;
    model.SetFaults(faults);
    model.SetTracing(true);
  });

  QTest::mouseClick(readDisplayButton, Qt::LeftButton);
  QTest::mouseClick(readInputsButton, Qt::LeftButton);

  ExpectDisplayAndInputsShown();

  std::vector<std::string> received;
  std::vector<sim::Clock::time_point> received_at;
  std::vector<sim::Clock::time_point> answered_at;
  for (const sim::TraceLine& line : unit->WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
    if (line.what == "RX") {
      received.push_back(ToHex(line.bytes));
      received_at.push_back(line.at);
    } else if (line.what == "TX") {
      answered_at.push_back(line.at);
    }
  }
  ASSERT_EQ(received, (std::vector<std::string>{"01 03 00 01 00 01 D5 CA", "01 03 00 04 00 01 C5 CB"}));
  ASSERT_FALSE(answered_at.empty());
  // The unit's first answer leaves its delay after the unit made it; the inputs
  // request reached the unit only after that.
  EXPECT_GE(received_at[1], answered_at[0] + delay);
}

TEST_F(UnitAnswersEndToEndTest, AWrongAddressIsSilenceAndTheRightOneAnswers) {
  ConnectToUnit();
  Leave(addressBox, "5");
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODP."));

  Leave(addressBox, "1");
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, AfterAnAddressChangeTheWindowTalksToTheUnitAtItsNewAddress) {
  ConnectToUnit();
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<AddressDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog->findChild<QLineEdit*>("newAddressBox"), "7");
    QTest::mouseClick(dialog->findChild<QPushButton*>("changeButton"), Qt::LeftButton);
  });
  QTest::mouseClick(changeAddressButton, Qt::LeftButton);

  ASSERT_TRUE(QTest::qWaitFor([&] { return addressBox->text() == "7"; }, kWaitMs));
  EXPECT_EQ(unit->WithModel([](sim::DeviceModel& model) { return model.state().address; }), 7);
  // The unit at its new address answers a read of its mode.
  modeBox->setCurrentIndex(-1);
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return modeBox->currentIndex() == 0; }, kWaitMs));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, ARestartOpensOnTheRememberedPortAndTrafficView) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kvx.conf");
  const QString missing = QDir::temp().filePath("kvx-no-such-port");
  {
    QSettings settings(file, QSettings::IniFormat);
    Start(missing, &settings);
    portBox->setCurrentIndex(1);
    emit portBox->activated(1);
    portBox->setCurrentIndex(0);
    emit portBox->activated(0);
    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
    QTest::mouseClick(trafficViewBox, Qt::LeftButton);
    main->close();
    // Closing the window is STOP; the port closes after the wait, as the
    // program's end would close it.
    ASSERT_TRUE(WaitForPortClosed());
    main.reset();
  }
  // The unit is listed second now: the remembered port is chosen, not the first.
  QSettings settings(file, QSettings::IniFormat);
  UnsetPorts();
  qputenv("KVX_PORTS", (missing + ':' + QString::fromStdString(unit->port_path())).toUtf8());
  main = std::make_unique<MainWindow>(port.Maker(), ports, desktop, &settings);
  main->show();
  FindWidgets(*main);
  EXPECT_EQ(portBox->currentText(), QString::fromStdString(unit->port_path()));
  EXPECT_TRUE(trafficViewBox->isChecked());
  QTest::mouseClick(startButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
  EXPECT_TRUE(trafficView->toPlainText().startsWith("TX: 01,03,00,64,00,01,C5,D5,"));
}

}  // namespace
}  // namespace kvx
