// The virtual unit falling silent, answering at another address, moving to a
// new one, and the window remembering its port across a restart.
#include <QCheckBox>
#include <QGroupBox>

#include "panel/address_dialog.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/support/type_into.h"

namespace kvx {
namespace {

class UnitAnswersEndToEndTest : public UnitWindowTest {
 protected:
  QString Status() { return ui().Edit_logon->text(); }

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
    ui().Button13->setFocus();
  }
};

TEST_F(UnitAnswersEndToEndTest, AUnitThatFallsSilentIsShownSoUntilItAnswersAgain) {
  ConnectToUnit();
  SilentFromNextFrame();
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(desktop.Boxes().isEmpty());

  AnswerAgain();
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, AutomaticReadingOfASilentUnitShowsSilence) {
  ConnectToUnit();
  SilentFromNextFrame();
  QTest::mouseClick(ui().AutoBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(ui().AutoBox->isChecked());

  AnswerAgain();
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, AWrongAddressIsSilenceAndTheRightOneAnswers) {
  ConnectToUnit();
  Leave(ui().EditAdr, "5");
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  ASSERT_TRUE(WaitForStatus("BRAK ODPOWIEDZI"));

  Leave(ui().EditAdr, "1");
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  EXPECT_TRUE(WaitForStatus("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, AfterAnAddressChangeTheWindowTalksToTheUnitAtItsNewAddress) {
  ConnectToUnit();
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<TFAdres*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    TypeInto(dialog->findChild<QLineEdit*>("EditNAdres"), "7");
    QTest::mouseClick(dialog->findChild<QPushButton*>("Button1"), Qt::LeftButton);
  });
  QTest::mouseClick(ui().Button4, Qt::LeftButton);

  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().EditAdr->text() == "7"; }, kWaitMs));
  EXPECT_EQ(unit->WithModel([](sim::DeviceModel& model) { return model.state().address; }), 7);
  // The unit at its new address answers a read of its mode.
  ui().ComboTryb->setCurrentIndex(-1);
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui().ComboTryb->currentIndex() == 0; }, kWaitMs));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
}

TEST_F(UnitAnswersEndToEndTest, ARestartOpensOnTheRememberedPortAndTrafficView) {
  QTemporaryDir dir;
  const QString file = dir.filePath("kvx.conf");
  const QString missing = QDir::temp().filePath("kvx-no-such-port");
  {
    QSettings settings(file, QSettings::IniFormat);
    Start(missing, &settings);
    ui().ComCombo->setCurrentIndex(1);
    emit ui().ComCombo->activated(1);
    ui().ComCombo->setCurrentIndex(0);
    emit ui().ComCombo->activated(0);
    QTest::mouseClick(ui().Button_polacz, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui().Labelfirmware->text() == "0.12"; }, kWaitMs));
    QTest::mouseClick(ui().BoxSerwis, Qt::LeftButton);
    main->close();
    main.reset();
  }
  // The unit is listed second now: the remembered port is chosen, not the first.
  QSettings settings(file, QSettings::IniFormat);
  UnsetPorts();
  qputenv("KVX_PORTS", (missing + ':' + QString::fromStdString(unit->port_path())).toUtf8());
  main = std::make_unique<TMain>(port, ports, desktop, &settings);
  main->show();
  EXPECT_EQ(ui().ComCombo->currentText(), QString::fromStdString(unit->port_path()));
  EXPECT_TRUE(ui().BoxSerwis->isChecked());
  QTest::mouseClick(ui().Button_polacz, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui().Labelfirmware->text() == "0.12"; }, kWaitMs));
  EXPECT_TRUE(ui().trm->toPlainText().startsWith("TX: 01,03,00,64,00,01,C5,D5,"));
}

}  // namespace
}  // namespace kvx
