// "Przebieg wejść" on the virtual unit: the automatic reading feeds the
// lanes, a unit that falls silent leaves a gap, the lanes break off where
// the reading stopped before a firmware update, and the CSV saved holds it.
#include <QDateTime>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <chrono>
#include <optional>

#include "panel/inputs_timeline_window.h"
#include "sim/inputs_pattern.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/window/inputs_menu.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

constexpr const char* kNoReading = ",,,,,,,,";

// One row of the CSV: when, since 1970, and the inputs, empty where no
// reading came.
struct CsvRow {
  qint64 ms;
  QString cells;
  bool IsGap() const { return cells == QLatin1String(kNoReading); }
};

std::vector<CsvRow> RowsOf(const QByteArray& csv) {
  std::vector<CsvRow> rows;
  const QList<QByteArray> lines = csv.trimmed().split('\n');
  for (qsizetype n = 1; n < lines.size(); ++n) {
    const QString line = QString::fromLatin1(lines[n]);
    const QDateTime local = QDateTime::fromString(line.section(QLatin1Char(','), 1, 1), Qt::ISODateWithMs);
    rows.push_back({local.toMSecsSinceEpoch(), line.section(QLatin1Char(','), 2)});
  }
  return rows;
}

// The inputs as read in turn, without the times: a run of equal rows taken
// once, and an empty row between two equal readings (a turn of the
// automatic reading late on a busy machine) left out.
QStringList ReadingsInTurn(const std::vector<CsvRow>& rows) {
  QStringList cells;
  for (const CsvRow& row : rows) {
    if (cells.isEmpty() || cells.back() != row.cells) cells.push_back(row.cells);
    const qsizetype n = cells.size();
    if (n >= 3 && cells[n - 2] == QLatin1String(kNoReading) && cells[n - 3] == cells[n - 1]) cells.resize(n - 2);
  }
  return cells;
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
  InputsTimelineWindow* OpenTimeline() {
    if (!ChooseFirstInputsEntry(inputsGroup, kWaitMs)) return nullptr;
    auto* window = main->findChild<InputsTimelineWindow*>();
    return window != nullptr && window->isVisible() ? window : nullptr;
  }
  // "Zapisz CSV..." to a file of the test's own: what it holds.
  QByteArray SaveCsv(InputsTimelineWindow& window) {
    desktop.save_file = folder_.filePath(QStringLiteral("inputs.csv"));
    QTest::mouseClick(Find<QPushButton>(window, "saveCsvButton"), Qt::LeftButton);
    QFile csv(desktop.save_file);
    return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
  }

 private:
  QTemporaryDir folder_;
};

TEST_F(InputsTimelineUnitTest, TheAutomaticReadingIsRecordedAndASilentUnitLeavesAGap) {
  SetInputs(0x0102);  // FAB and IN2 active
  ConnectToUnit();
  InputsTimelineWindow* window = OpenTimeline();
  ASSERT_NE(window, nullptr);

  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForMoreFrames(3));
  SetSilent(true);
  ASSERT_TRUE(StatusBecomes("BRAK ODP."));
  SetInputs(0x0080);  // IN8 alone
  SetSilent(false);
  ASSERT_TRUE(StatusBecomes("POŁĄCZONY"));
  ASSERT_TRUE(WaitForMoreFrames(3));
  // STOP ends the record with its gap, however soon it comes.
  QTest::mouseClick(stopButton, Qt::LeftButton);
  ASSERT_TRUE(WaitForPortClosed());

  EXPECT_EQ(ReadingsInTurn(RowsOf(SaveCsv(*window))),
            (QStringList{"0,1,0,0,0,0,0,0,1", kNoReading, "0,0,0,0,0,0,0,1,0", kNoReading}));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
}

class InputsThroughAnUpdateTest : public InputsTimelineUnitTest, public testing::WithParamInterface<bool> {};

// The inputs counting while the automatic reading reads them; the reading
// unticked (or left ticked, to go on while the dialog is open), then a
// firmware update, which reads no inputs, and the read back after it. No reading holds in the CSV for longer than
// two periods of the automatic reading: the empty row comes by then. The
// period is shorter than the update's own pauses, so that a reading held
// until the update's disconnect would be seen.
TEST_P(InputsThroughAnUpdateTest, NoReadingHoldsBeyondTwoPeriods) {
  const bool unticked = GetParam();
  timings.auto_read_period = milliseconds(20);
  ASSERT_LT(2 * timings.auto_read_period, timings.restart_pause + timings.end_pause + timings.release_pause);
  unit->WithModel([](sim::DeviceModel& model) {
    model.SetInputsPattern(sim::InputsPattern(sim::InputsPattern::Kind::kCount, milliseconds(50), sim::Clock::now()));
  });
  ConnectToUnit();
  InputsTimelineWindow* window = OpenTimeline();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(WaitForMoreFrames(10));
  if (unticked) {
    QTest::mouseClick(autoReadBox, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  }

  const qint64 update_began = QDateTime::currentMSecsSinceEpoch();
  UpdateFirmware(WriteFirmware(FirmwareFileOf(PayloadOf(2 * 128))));
  const qint64 update_ended = QDateTime::currentMSecsSinceEpoch();
  ASSERT_TRUE(ReadBack("0.12"));

  const std::vector<CsvRow> rows = RowsOf(SaveCsv(*window));
  ASSERT_GT(rows.size(), 10U);
  const qint64 longest_pause = 2 * timings.auto_read_period.count();
  std::optional<size_t> last_before;
  std::optional<size_t> first_after;
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!rows[n].IsGap() && n + 1 < rows.size()) {
      EXPECT_LE(rows[n + 1].ms - rows[n].ms, longest_pause) << "row " << n + 2 << " follows too late";
    }
    if (!rows[n].IsGap() && rows[n].ms <= update_began) last_before = n;
    if (!rows[n].IsGap() && rows[n].ms > update_ended && !first_after) first_after = n;
  }
  ASSERT_TRUE(last_before && first_after) << "readings before and after the update";
  if (unticked) {
    EXPECT_TRUE(rows[*last_before + 1].IsGap()) << "the lanes break off after the last reading before the update";
  }
  EXPECT_TRUE(rows[*first_after - 1].IsGap()) << "the read back does not join what was read before the update";
}

INSTANTIATE_TEST_SUITE_P(Reading, InputsThroughAnUpdateTest, testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unticked_first" : "left_ticked"; });

}  // namespace
}  // namespace kvx
