// "Przebieg wejść" on the virtual unit: the automatic reading feeds the
// lanes, a unit that falls silent leaves a gap, and the CSV saved holds both.
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include "panel/inputs_timeline_window.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/window/inputs_menu.h"

namespace kvx {
namespace {

// The CSV's rows without their two times, a run of equal rows taken once.
QStringList RowsWithoutTimes(const QByteArray& csv) {
  QStringList rows;
  const QList<QByteArray> lines = csv.trimmed().split('\n');
  for (qsizetype n = 1; n < lines.size(); ++n) {
    const QString cells = QString::fromLatin1(lines[n]).section(QLatin1Char(','), 2);
    if (rows.isEmpty() || rows.back() != cells) rows.push_back(cells);
  }
  return rows;
}

class InputsTimelineUnitTest : public UnitWindowTest {
 protected:
  void SetInputs(uint16_t word) {
    unit->WithModel([word](sim::DeviceModel& model) { model.state().inputs = word; });
  }
  void SetSilent(bool silent) {
    unit->WithModel([silent](sim::DeviceModel& model) {
      sim::Faults faults;
      if (silent) faults.silent_from_frame = model.frames_received() + 1;
      model.SetFaults(faults);
    });
  }
  bool StatusBecomes(const char* status) {
    return QTest::qWaitFor([&] { return statusBox->text() == QString::fromUtf8(status); }, kWaitMs);
  }
};

TEST_F(InputsTimelineUnitTest, TheAutomaticReadingIsRecordedAndASilentUnitLeavesAGap) {
  SetInputs(0x0102);  // FAB and IN2 active
  ConnectToUnit();
  ASSERT_TRUE(ChooseFirstInputsEntry(inputsGroup, kWaitMs));
  auto* window = main->findChild<InputsTimelineWindow*>();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->isVisible());

  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForMoreFrames(3));
  SetSilent(true);
  ASSERT_TRUE(StatusBecomes("BRAK ODP."));
  SetInputs(0x0080);  // IN8 alone
  SetSilent(false);
  ASSERT_TRUE(StatusBecomes("POŁĄCZONY"));
  ASSERT_TRUE(WaitForMoreFrames(3));
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->session().Idle(); }, kWaitMs));

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  desktop.save_file = folder.filePath(QStringLiteral("inputs.csv"));
  QTest::mouseClick(Find<QPushButton>(*window, "saveCsvButton"), Qt::LeftButton);
  QFile csv(desktop.save_file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(RowsWithoutTimes(csv.readAll()), (QStringList{"0,1,0,0,0,0,0,0,1", ",,,,,,,,", "0,0,0,0,0,0,0,1,0"}));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
}

}  // namespace
}  // namespace kvx
