// "Przebieg wejść": opened from the context menu of "Wejścia", the inputs
// drawn as nine lanes over the last minute from every reading, with a gap
// where a reading did not come, and saved as a picture and as CSV.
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
#include "session/inputs_recorder.h"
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

class InputsTimelineTest : public ConnectedWindowTest {
 protected:
  // 2026-12-17T12:05:00.000Z, on a clock an hour ahead of UTC: 13:05:00.
  milliseconds now{1'797'509'100'000};
  std::unique_ptr<InputsRecorder> recorder;
  std::unique_ptr<InputsTimelineWindow> window;

  // The timeline on the window's unit model, on the test's clock; it records
  // from here on, after the fixture's START.
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    recorder = std::make_unique<InputsRecorder>(
        main->model(), [this] { return QDateTime::fromMSecsSinceEpoch(now.count(), Qt::OffsetFromUTC, 3600); });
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

  // The nine lanes, IN1 first, as drawn this long before now: 'H' the high
  // level in red (active), 'L' the low level in lime (inactive), '-' blank,
  // '?' anything else.
  static std::string LanesAt(const QImage& drawn, const InputsTimeline& timeline, seconds before_now) {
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

  std::string Drawn(seconds before_now) { return LanesAt(Timeline()->grab().toImage(), *Timeline(), before_now); }
};

struct LanesCase {
  seconds before_now;
  const char* lanes;
};

// IN1 read active twice (the second reading unchanged), then a read that
// is not answered, then IN8 and FAB active; drawn ten seconds after the last.
// The times looked at keep off the lines drawn every ten seconds.
TEST_F(InputsTimelineTest, EveryReadingIsDrawnAndAReadingThatDidNotComeIsAGap) {
  const milliseconds start = now;
  ReadInputs(InputsAnswer(0x00, 0x01));
  now = start + seconds(10);
  ReadInputs(InputsAnswer(0x00, 0x01));
  now = start + seconds(20);
  ReadInputs(std::nullopt);
  now = start + seconds(40);
  ReadInputs(InputsAnswer(0x01, 0x80));
  now = start + seconds(50);

  for (const LanesCase& at :
       {LanesCase{seconds(55), "---------"}, LanesCase{seconds(45), "HLLLLLLLL"}, LanesCase{seconds(35), "HLLLLLLLL"},
        LanesCase{seconds(25), "---------"}, LanesCase{seconds(5), "LLLLLLLHH"}}) {
    EXPECT_EQ(Drawn(at.before_now), at.lanes) << at.before_now.count() << " s before now";
  }
  // Half a minute on, with nothing read: the lanes have moved left.
  now += seconds(30);
  for (const LanesCase& at : {LanesCase{seconds(55), "---------"}, LanesCase{seconds(45), "---------"},
                              LanesCase{seconds(35), "LLLLLLLHH"}, LanesCase{seconds(1), "LLLLLLLHH"}}) {
    EXPECT_EQ(Drawn(at.before_now), at.lanes) << at.before_now.count() << " s before now, 30 s later";
  }

  // Saved as CSV, the gap as empty cells, and as the picture shown.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  desktop.save_file = folder.filePath(QStringLiteral("inputs.csv"));
  Click(Find<QPushButton>(*window, "saveCsvButton"));
  EXPECT_EQ(desktop.save_extension, "csv");
  QFile csv(folder.filePath(QStringLiteral("inputs.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  EXPECT_EQ(csv.readAll().toStdString(),
            "time,local_time,IN1,IN2,IN3,IN4,IN5,IN6,IN7,IN8,FAB\n"
            "0.000,2026-12-17T13:05:00.000+01:00,1,0,0,0,0,0,0,0,0\n"
            "10.000,2026-12-17T13:05:10.000+01:00,1,0,0,0,0,0,0,0,0\n"
            "20.000,2026-12-17T13:05:20.000+01:00,,,,,,,,,\n"
            "40.000,2026-12-17T13:05:40.000+01:00,0,0,0,0,0,0,0,1,1\n");

  desktop.save_file = folder.filePath(QStringLiteral("lanes.png"));
  Click(Find<QPushButton>(*window, "savePngButton"));
  EXPECT_EQ(desktop.save_extension, "png");
  const QImage saved(folder.filePath(QStringLiteral("lanes.png")));
  ASSERT_FALSE(saved.isNull());
  // The lanes as shown, under a title: the first and the last sample of the
  // minute shown, the gap at 13:05:20 and the reading at 13:05:40.
  EXPECT_EQ(saved.width(), Timeline()->width());
  EXPECT_GT(saved.height(), Timeline()->height());
  const QImage lanes = saved.copy(QRect(QPoint(0, saved.height() - Timeline()->height()), Timeline()->size()));
  EXPECT_EQ(LanesAt(lanes, *Timeline(), seconds(35)), "LLLLLLLHH");
  const QString title = QStringLiteral("Przebieg wejść: 2026-12-17T13:05:20.000+01:00 – 2026-12-17T13:05:40.000+01:00");
  EXPECT_EQ(saved.text("Title"), title);
  const QFont font = Timeline()->font();
  EXPECT_TRUE(ShowsText(saved, title, font));
  EXPECT_TRUE(ShowsText(saved, QStringLiteral("Poziom wysoki: wejście aktywne; niski: nieaktywne."), font));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
}

// The time under the lanes is the clock's, every ten seconds of it, and an
// input that changes between two readings gets an edge between its levels.
TEST_F(InputsTimelineTest, TheAxisShowsTheClockAndAChangeIsAnEdge) {
  now += seconds(3);  // 13:05:03
  ReadInputs(InputsAnswer(0x00, 0x01));
  now += seconds(20);  // 13:05:23
  ReadInputs(InputsAnswer(0x00, 0x00));
  now += seconds(24);  // 13:05:47
  const QImage drawn = Timeline()->grab().toImage();

  for (const char* clock : {"13:04:50", "13:05:00", "13:05:10", "13:05:20", "13:05:30", "13:05:40"}) {
    EXPECT_TRUE(ShowsText(drawn, QString::fromLatin1(clock), Timeline()->font())) << clock;
  }
  EXPECT_FALSE(ShowsText(drawn, QStringLiteral("13:05:47"), Timeline()->font())) << "only whole ten seconds";
  EXPECT_EQ(LanesAt(drawn, *Timeline(), seconds(34)), "HLLLLLLLL");
  EXPECT_EQ(LanesAt(drawn, *Timeline(), seconds(14)), "LLLLLLLLL");
  // The edge, where IN1 fell 24 s before now: drawn across the lane.
  const QPoint high = Timeline()->LevelPlace(0, true, seconds(24));
  const QPoint low = Timeline()->LevelPlace(0, false, seconds(24));
  const QColor edge = Timeline()->palette().color(QPalette::WindowText);
  for (int y = high.y(); y <= low.y(); ++y) {
    EXPECT_EQ(drawn.pixelColor(high.x() - 1, y), edge) << "y " << y;
  }
  EXPECT_NE(drawn.pixelColor(Timeline()->LevelPlace(1, true, seconds(24)) + QPoint(-1, 2)), edge)
      << "IN2 did not change";
}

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
