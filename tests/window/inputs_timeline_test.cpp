// "Przebieg wejść": opened from the context menu of "Wejścia", the inputs
// drawn as nine lanes over the last minute from every reading, a level only
// between readings that follow one another, a single reading a point, and
// blank wherever no reading came; saved as a picture and as CSV.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <optional>

#include "panel/inputs_timeline.h"
#include "panel/inputs_timeline_window.h"
#include "records/inputs_recorder.h"
#include "tests/window/inputs_menu.h"
#include "tests/window/panel_test_helpers.h"
#include "tests/window/real_save_dialog.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Whether the text is drawn somewhere in the picture, in the font given, in
// the window's text colour on its background, pixel for pixel as Qt draws it.
bool ShowsText(const QImage& picture, const QString& text, const QFont& font) {
  const QPalette palette = QApplication::palette();
  const QFontMetrics metrics(font);
  QImage drawn(metrics.horizontalAdvance(text), metrics.height(), QImage::Format_RGB32);
  drawn.fill(palette.color(QPalette::Window));
  {
    QPainter painter(&drawn);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::WindowText));
    painter.drawText(0, metrics.ascent(), text);
  }
  const QImage where = picture.convertToFormat(QImage::Format_RGB32);
  for (int top = 0; top + drawn.height() <= where.height(); ++top) {
    for (int left = 0; left + drawn.width() <= where.width(); ++left) {
      bool same = true;
      for (int y = 0; same && y < drawn.height(); ++y) {
        for (int x = 0; same && x < drawn.width(); ++x) same = where.pixel(left + x, top + y) == drawn.pixel(x, y);
      }
      if (same) return true;
    }
  }
  return false;
}

// The unit's answer to "Odczyt": the FAB byte, then IN1 (bit 0) to IN8.
QByteArray InputsAnswer(uint8_t fab, uint8_t inputs) {
  Bytes answer = {0x01, kReadHoldingRegisters, 0x02, fab, inputs};
  AppendCrc(answer);
  return ToQByteArray(answer);
}

// The automatic reading's request, and its answer: seven registers from the
// display, the inputs in the fourth, the rest zero.
constexpr const char* kAutoRead = "01 03 00 01 00 07 55 C8";
QByteArray AutoReadAnswer(uint8_t fab, uint8_t inputs) {
  Bytes answer = {0x01, kReadHoldingRegisters, 0x0E, 0, 0, 0, 0, 0, 0, fab, inputs, 0, 0, 0, 0, 0, 0};
  AppendCrc(answer);
  return ToQByteArray(answer);
}

QByteArray Saved(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class InputsTimelineTest : public ConnectedWindowTest {
 protected:
  // 2026-12-17T12:05:00.000Z, on a clock an hour ahead of UTC: 13:05:00.
  const milliseconds clock_start{1'797'509'100'000};
  milliseconds now = clock_start;
  std::unique_ptr<InputsRecorder> recorder;
  std::unique_ptr<InputsTimelineWindow> window;
  // Whether a turn of the automatic reading was answered: the next one
  // comes a period later.
  bool auto_read_answered = false;

  // The timeline on the window's unit model, on the test's clock; it records
  // from here on, after the fixture's START.
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    recorder = std::make_unique<InputsRecorder>(main->model(), timings, [this] {
      return QDateTime::fromMSecsSinceEpoch(now.count(), Qt::OffsetFromUTC, 3600);
    });
    window = std::make_unique<InputsTimelineWindow>(*main, *recorder);
    window->show();
  }

  void TearDown() override {
    window.reset();
    recorder.reset();
  }

  InputsTimeline* Timeline() { return Find<InputsTimeline>(*window, "timeline"); }

  // "Odczyt", answered with the inputs given, or left unanswered until the
  // unit is taken for silent.
  void ReadInputs(std::optional<QByteArray> answer) {
    const qsizetype before = port.written.size();
    Click(readInputsButton);
    ASSERT_TRUE(WaitForWritten(before + 1));
    if (answer) {
      port.Receive(*answer);
    } else {
      ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == QStringLiteral("BRAK ODP."); }, kWaitMs));
    }
  }

  // "Automatyczny odczyt stanu" ticked, and its next turns answered with
  // the inputs given, each a period after the one before on the test's
  // clock; the clock stays at the last answer.
  void AnswerAutoReads(int turns, uint8_t fab, uint8_t inputs) {
    if (!autoReadBox->isChecked()) Click(autoReadBox);
    for (int turn = 0; turn < turns; ++turn) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !port.written.isEmpty(); }, kWaitMs));
      ASSERT_EQ(Hex(port.written.back()), kAutoRead);
      port.written.clear();
      if (auto_read_answered) now += timings.auto_read_period;
      port.Receive(AutoReadAnswer(fab, inputs));
      auto_read_answered = true;
    }
  }

  // The nine lanes, IN1 first, as drawn this long before now: 'H' the high
  // level in red (active), 'L' the low level in lime (inactive), '-' blank,
  // '?' anything else.
  static std::string LanesAt(const QImage& drawn, const InputsTimeline& timeline, milliseconds before_now) {
    std::string lanes;
    for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
      const QColor high = drawn.pixelColor(timeline.LevelPlace(lane, true, before_now));
      const QColor low = drawn.pixelColor(timeline.LevelPlace(lane, false, before_now));
      lanes += high == kOnColor && low == Qt::white    ? 'H'
               : high == Qt::white && low == kOffColor ? 'L'
               : high == Qt::white && low == Qt::white ? '-'
                                                       : '?';
    }
    return lanes;
  }

  std::string Drawn(milliseconds before_now) { return LanesAt(Timeline()->grab().toImage(), *Timeline(), before_now); }

  // "Zapisz CSV..." to a file of the test's own: what it holds.
  QByteArray SaveCsv(const QTemporaryDir& folder) {
    desktop.save_file = folder.filePath(QStringLiteral("inputs.csv"));
    Click(Find<QPushButton>(*window, "saveCsvButton"));
    EXPECT_EQ(desktop.save_extension, "csv");
    return Saved(desktop.save_file);
  }
};

struct LanesCase {
  milliseconds before_now;
  const char* lanes;
};

// Single reads minutes apart: IN1 read active, and again two minutes later
// (unchanged), then a read that is not answered, then IN8 and FAB active
// half a minute after the second. Each reading is a point, with nothing
// drawn between them, and each is followed by an empty row in the CSV. The
// times looked at keep off the lines drawn every ten seconds.
TEST_F(InputsTimelineTest, SingleReadsArePointsAndNothingIsDrawnBetweenThem) {
  ASSERT_EQ(timings.auto_read_period, milliseconds(40)) << "the empty rows below are 80 ms after a reading";
  ReadInputs(InputsAnswer(0x00, 0x01));
  now = clock_start + seconds(125);
  ReadInputs(InputsAnswer(0x00, 0x01));
  now = clock_start + seconds(135);
  ReadInputs(std::nullopt);
  now = clock_start + seconds(155);
  ReadInputs(InputsAnswer(0x01, 0x80));
  now = clock_start + seconds(165);

  for (const LanesCase& at :
       {LanesCase{seconds(53), "---------"}, LanesCase{seconds(40), "HLLLLLLLL"}, LanesCase{seconds(39), "---------"},
        LanesCase{seconds(27), "---------"}, LanesCase{seconds(10), "LLLLLLLHH"}, LanesCase{seconds(9), "---------"},
        LanesCase{seconds(1), "---------"}}) {
    EXPECT_EQ(Drawn(at.before_now), at.lanes) << at.before_now.count() << " ms before now";
  }

  // Saved as CSV, a reading that followed none as empty cells, the one
  // after the newest too; and as the picture shown.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  EXPECT_EQ(SaveCsv(folder).toStdString(),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:05:00.000+01:00,1,0,0,0,0,0,0,0,0\n"
            "0.080,2026-12-17T13:05:00.080+01:00,,,,,,,,,\n"
            "125.000,2026-12-17T13:07:05.000+01:00,1,0,0,0,0,0,0,0,0\n"
            "125.080,2026-12-17T13:07:05.080+01:00,,,,,,,,,\n"
            "155.000,2026-12-17T13:07:35.000+01:00,0,0,0,0,0,0,0,1,1\n"
            "155.080,2026-12-17T13:07:35.080+01:00,,,,,,,,,\n");

  desktop.save_file = folder.filePath(QStringLiteral("lanes.png"));
  Click(Find<QPushButton>(*window, "savePngButton"));
  EXPECT_EQ(desktop.save_extension, "png");
  const QImage saved(folder.filePath(QStringLiteral("lanes.png")));
  ASSERT_FALSE(saved.isNull());
  // The lanes as shown, under a title: the first and the last sample of the
  // minute shown, the readings at 13:07:05 and 13:07:35.
  EXPECT_EQ(saved.width(), Timeline()->width());
  EXPECT_GT(saved.height(), Timeline()->height());
  const QImage lanes = saved.copy(QRect(QPoint(0, saved.height() - Timeline()->height()), Timeline()->size()));
  EXPECT_EQ(LanesAt(lanes, *Timeline(), seconds(10)), "LLLLLLLHH");
  EXPECT_EQ(LanesAt(lanes, *Timeline(), seconds(4)), "---------");
  const QString title = QStringLiteral("Przebieg wejść: 2026-12-17T13:07:05.000+01:00 – 2026-12-17T13:07:35.000+01:00");
  EXPECT_EQ(saved.text("Title"), title);
  const QFont font = Timeline()->font();
  EXPECT_TRUE(ShowsText(saved, title, font));
  EXPECT_TRUE(ShowsText(saved, QStringLiteral("Poziom wysoki: wejście aktywne; niski: nieaktywne."), font));

  // Half a minute on, with nothing read: the lanes have moved left.
  now += seconds(30);
  for (const LanesCase& at : {LanesCase{seconds(53), "---------"}, LanesCase{seconds(40), "LLLLLLLHH"},
                              LanesCase{seconds(39), "---------"}, LanesCase{seconds(1), "---------"}}) {
    EXPECT_EQ(Drawn(at.before_now), at.lanes) << at.before_now.count() << " ms before now, 30 s later";
  }
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
}

// The time under the lanes is the clock's, every ten seconds of it, and an
// input that changes between two readings gets an edge between its levels.
TEST_F(InputsTimelineTest, TheAxisShowsTheClockAndAChangeIsAnEdge) {
  now += seconds(43);  // 13:05:43
  AnswerAutoReads(20, 0x00, 0x01);
  AnswerAutoReads(20, 0x00, 0x00);  // from 13:05:43.800
  Click(autoReadBox);
  now = clock_start + seconds(47);  // 13:05:47
  const QImage drawn = Timeline()->grab().toImage();

  for (const char* clock : {"13:04:50", "13:05:00", "13:05:10", "13:05:20", "13:05:30", "13:05:40"}) {
    EXPECT_TRUE(ShowsText(drawn, QString::fromLatin1(clock), Timeline()->font())) << clock;
  }
  EXPECT_FALSE(ShowsText(drawn, QStringLiteral("13:05:47"), Timeline()->font())) << "only whole ten seconds";
  EXPECT_EQ(LanesAt(drawn, *Timeline(), milliseconds(3600)), "HLLLLLLLL");
  EXPECT_EQ(LanesAt(drawn, *Timeline(), milliseconds(2800)), "LLLLLLLLL");
  // The edge, where IN1 fell 3.2 s before now: drawn across the lane.
  const QPoint high = Timeline()->LevelPlace(0, true, milliseconds(3200));
  const QPoint low = Timeline()->LevelPlace(0, false, milliseconds(3200));
  const QColor edge = Timeline()->palette().color(QPalette::WindowText);
  for (int y = high.y(); y <= low.y(); ++y) {
    EXPECT_EQ(drawn.pixelColor(high.x() - 1, y), edge) << "y " << y;
  }
  EXPECT_NE(drawn.pixelColor(Timeline()->LevelPlace(1, true, milliseconds(3200)) + QPoint(-1, 2)), edge)
      << "IN2 did not change";
}

// How the automatic reading came to stop.
enum class Stopped { kUnticked, kByACommand, kByADialog };

struct StopCase {
  const char* name;
  Stopped how;
};

class InputsTimelineStopTest : public InputsTimelineTest, public testing::WithParamInterface<StopCase> {};

// The automatic reading reads IN1 active for 20 turns, then IN2, and is
// stopped; ten seconds later the lanes show both stretches and nothing after
// the last reading, and the CSV breaks off two periods after it. The address
// dialog stops the reading while it is open, and is looked at while open.
TEST_P(InputsTimelineStopTest, TheLanesBreakOffWhereTheReadingStopped) {
  ASSERT_EQ(timings.auto_read_period, milliseconds(40)) << "the rows below are 40 ms apart";
  AnswerAutoReads(20, 0x00, 0x01);  // 13:05:00.000 to 13:05:00.760
  AnswerAutoReads(20, 0x00, 0x02);  // 13:05:00.800 to 13:05:01.560
  std::string lanes_after;
  const auto look = [&] {
    now += seconds(10);
    EXPECT_FALSE(autoReadBox->isChecked());
    lanes_after.clear();
    for (const milliseconds before_now :
         {milliseconds(11'160), milliseconds(10'360), milliseconds(9500), milliseconds(5000), milliseconds(1000)}) {
      lanes_after += Drawn(before_now) + ' ';
    }
  };
  switch (GetParam().how) {
    case Stopped::kUnticked:
      Click(autoReadBox);
      look();
      break;
    case Stopped::kByACommand:  // the display's "Odczyt"
      Click(readDisplayButton);
      ASSERT_TRUE(QTest::qWaitFor(
          [&] { return !port.written.isEmpty() && Hex(port.written.back()) == "01 03 00 01 00 01 D5 CA"; }, kWaitMs));
      AnswerLast();
      look();
      break;
    case Stopped::kByADialog:
      WhileModal([&](QDialog&) { look(); });
      Click(changeAddressButton);
      break;
  }
  EXPECT_EQ(lanes_after, "HLLLLLLLL LHLLLLLLL --------- --------- --------- ");

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QList<QByteArray> rows = SaveCsv(folder).trimmed().split('\n');
  ASSERT_EQ(rows.size(), 42) << "the header, 40 readings and one empty row";
  EXPECT_EQ(rows[1], "0.000,2026-12-17T13:05:00.000+01:00,1,0,0,0,0,0,0,0,0");
  EXPECT_EQ(rows[21], "0.800,2026-12-17T13:05:00.800+01:00,0,1,0,0,0,0,0,0,0");
  EXPECT_EQ(rows[40], "1.560,2026-12-17T13:05:01.560+01:00,0,1,0,0,0,0,0,0,0");
  EXPECT_EQ(rows[41], "1.640,2026-12-17T13:05:01.640+01:00,,,,,,,,,");
}

INSTANTIATE_TEST_SUITE_P(Ways, InputsTimelineStopTest,
                         testing::Values(StopCase{"unticked", Stopped::kUnticked},
                                         StopCase{"display_read", Stopped::kByACommand},
                                         StopCase{"address_dialog_open", Stopped::kByADialog}),
                         [](const auto& info) { return std::string(info.param.name); });

// The real dialog, given the same name without an extension twice: the
// picture goes to NAME.png, the CSV to NAME.csv, and neither asks to replace
// the other.
TEST_F(InputsTimelineTest, EachSaveAddsItsOwnExtensionToANameWithoutOne) {
  ReadInputs(InputsAnswer(0x00, 0x01));
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  TypeIntoRealSaveDialog(desktop, folder.path(), QStringLiteral("inputs1"));
  Click(Find<QPushButton>(*window, "savePngButton"));
  Click(Find<QPushButton>(*window, "saveCsvButton"));

  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), (QStringList{"inputs1.csv", "inputs1.png"}));
  QImageReader picture(folder.filePath(QStringLiteral("inputs1.png")));
  EXPECT_EQ(picture.format(), "png");
  QFile csv(folder.filePath(QStringLiteral("inputs1.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_TRUE(csv.readLine().startsWith("time,local_time,IN1,"));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
}

struct MenuCase {
  const char* name;
  std::function<QWidget*(MainWindowWidgets&)> clicked;
  bool stopped;  // after STOP, with the group disabled
};

class InputsMenuTest : public ConnectedWindowTest, public testing::WithParamInterface<MenuCase> {};

// The first entry opens one window, raised again by a second choice; the
// unit hears nothing of it.
TEST_P(InputsMenuTest, FirstEntryOpensTheOneTimelineWindowAndAsksTheUnitNothing) {
  if (GetParam().stopped) {
    Click(stopButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  }
  QWidget* clicked = GetParam().clicked(widgets());
  const qsizetype written = port.written.size();
  for (int choice = 0; choice < 2; ++choice) {
    QMenu* menu = OpenInputsMenu(clicked, kWaitMs);
    ASSERT_NE(menu, nullptr) << "no context menu";
    ASSERT_FALSE(menu->actions().isEmpty());
    QAction* first = menu->actions().first();
    EXPECT_EQ(first->text(), QStringLiteral("Przebieg wejść"));
    menu->close();
    first->trigger();
    const QList<InputsTimelineWindow*> windows = main->findChildren<InputsTimelineWindow*>();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_TRUE(windows.first()->isVisible());
    EXPECT_EQ(windows.first()->windowTitle(), QStringLiteral("Przebieg wejść"));
    windows.first()->close();
  }
  EXPECT_EQ(port.written.size(), written);
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Clicked, InputsMenuTest,
    testing::Values(MenuCase{"group_box", [](MainWindowWidgets& w) { return w.inputsGroup; }, false},
                    MenuCase{"input_panel_3", [](MainWindowWidgets& w) { return w.inputPanel3; }, false},
                    MenuCase{"fab_panel", [](MainWindowWidgets& w) { return w.fabInputPanel; }, false},
                    MenuCase{"group_box_after_stop", [](MainWindowWidgets& w) { return w.inputsGroup; }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
