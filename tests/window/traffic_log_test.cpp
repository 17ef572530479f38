// "Serwis": the coloured hex log of every frame sent and every receive
// buffer, read-only, with the times of its lines on request, and saved as
// text from its context menu.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTime>
#include <memory>

#include "tests/support/tshark.h"
#include "tests/window/panel_test_helpers.h"
#include "tests/window/real_save_dialog.h"

namespace kvx {
namespace {

class TrafficLogTest : public ConnectedWindowTest {
 protected:
  void SwitchLog() { Click(trafficViewBox); }

  // A frame of the test's own on the line, as the firmware update writes its
  // blocks: the view shows what the line reports.
  void Sent(const Bytes& frame) {
    emit main->connection().Traffic(TrafficEvent{TrafficKind::kSent, frame, 0, QTime::currentTime()});
  }

  QStringList Lines() {
    const QString text = trafficView->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
  }

  // Right-click on the log: the captions of the menu it opens, a checkable
  // one followed by " [x]" or " [ ]". The menu is closed again as soon as it
  // shows, then the action captioned `choose` is triggered, as a click on it
  // does.
  QStringList RightClickLog(const QString& choose = {}) {
    QStringList captions;
    QObject menu_open;
    QTimer::singleShot(0, &menu_open, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu == nullptr || !menu->isVisible()) continue;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
          if (action->isSeparator()) continue;
          captions << (action->isCheckable() ? action->text() + (action->isChecked() ? " [x]" : " [ ]")
                                             : action->text());
          if (action->text() == choose) chosen = action;
        }
        menu->close();
        if (chosen != nullptr) chosen->trigger();
      }
    });
    const QPoint inside(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, trafficView->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(trafficView->viewport(), &event);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !captions.isEmpty(); }, kWaitMs)) << "no menu opened";
    return captions;
  }

  // 'R' red, 'B' blue, 'O' orange, per line.
  std::string LineColours() {
    std::string colours;
    for (QTextBlock block = trafficView->document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty()) continue;
      const QColor colour = block.begin().fragment().charFormat().foreground().color();
      colours += colour == kSentColor ? 'R' : colour == kReceivedColor ? 'B' : colour == kUnansweredColor ? 'O' : '?';
    }
    return colours;
  }
};

// The unit refused: the request and its exception code, in the unanswered
// line's orange.
TEST_F(TrafficLogTest, ARefusedRequestGetsAnOrangeLineWithItsExceptionCode) {
  SwitchLog();
  Click(readModeButton);
  ASSERT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
  port.Receive(RefusalOf(port.written.back()));
  EXPECT_EQ(Lines(), (QStringList{"TX: 01,03,00,64,00,01,C5,D5,", "RX: 01,83,02,C0,F1,",
                                  QStringLiteral("ODMOWA: 01,03,00,64,00,01,C5,D5, (wyjątek 2)")}));
  EXPECT_EQ(LineColours(), "RBO");
  QCoreApplication::processEvents();
  EXPECT_TRUE(Boxes().isEmpty()) << "a refusal is told once, by its line";
}

TEST_F(TrafficLogTest, SwitchingOnShowsAnEmptyLogAndWidensTheWindow) {
  const int narrow = main->width();
  EXPECT_EQ(trafficView->toPlainText(), "trm");

  SwitchLog();
  EXPECT_TRUE(trafficViewBox->isChecked());
  EXPECT_TRUE(trafficGroup->isVisible());
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_GT(main->width(), narrow);
  EXPECT_EQ(main->width(), trafficGroup->geometry().right() + 1);

  Click(readDisplayButton);
  SwitchLog();
  EXPECT_FALSE(trafficGroup->isVisible());
  EXPECT_EQ(main->width(), narrow);
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});

  SwitchLog();
  EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(TrafficLogTest, RequestGivesOneRedLineWithTheWholeFrame) {
  SwitchLog();
  Click(readDisplayButton);
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});
  EXPECT_EQ(LineColours(), "R");
}

struct RxCase {
  const char* name;
  std::vector<const char*> chunks;
  QStringList lines;
};

class RxLogTest : public TrafficLogTest, public testing::WithParamInterface<RxCase> {};

TEST_P(RxLogTest, EveryChunkLogsTheWholeBufferInBlue) {
  SwitchLog();
  for (const char* chunk : GetParam().chunks) port.Receive(Wire(chunk));
  EXPECT_EQ(Lines(), GetParam().lines);
  EXPECT_EQ(LineColours(), std::string(static_cast<size_t>(GetParam().lines.size()), 'B'));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, RxLogTest,
    testing::Values(
        RxCase{"answer_in_two_chunks", {"01 03", "02 00 2A 39 9B"}, {"RX: 01,03,", "RX: 01,03,02,00,2A,39,9B,"}},
        RxCase{"upper_case_letters_and_leading_zeros", {"01 03 02 A0 FF 80 04"}, {"RX: 01,03,02,A0,FF,80,04,"}},
        RxCase{"bytes_the_parser_drops_are_shown", {"7F"}, {"RX: 7F,"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every answer begins like its request: on a line that does not echo, its
// first chunk is still a line of its own.
TEST_F(TrafficLogTest, AnswerInTwoChunksAfterItsRequestGivesTwoLines) {
  SwitchLog();
  Click(readDisplayButton);
  port.Receive(Wire("01 03"));
  port.Receive(Wire("02 05 07 FA D6"));
  EXPECT_EQ(Lines(), (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,", "RX: 01,03,02,05,07,FA,D6,"}));
  EXPECT_EQ(LineColours(), "RBB");
}

TEST_F(TrafficLogTest, ClrEmptiesTheLogAndTheNextLineIsTheFirst) {
  SwitchLog();
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  Click(clearTrafficButton);
  EXPECT_TRUE(Lines().isEmpty());
  Click(readInputsButton);
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,04,00,01,C5,CB,"});
}

// The version read, as "Odczytaj" sends it, without a click taking the focus.
constexpr const char* kVersionRead = "01 03 00 64 00 01 C5 D5";

struct HalfTypedCase {
  const char* name;
  QLineEdit* MainWindowWidgets::*box;
  const char* typed;  // the exit would make it another number, or "1"
};

class HalfTypedBoxTest : public TrafficLogTest, public testing::WithParamInterface<HalfTypedCase> {};

// A line never takes the keyboard: the box keeps it, and its half-typed
// text is not applied by the box's exit.
TEST_P(HalfTypedBoxTest, KeepsTheFocusAndItsTextWhileLinesAreLogged) {
  SwitchLog();
  QLineEdit* box = widgets().*GetParam().box;
  TypeInto(box, GetParam().typed);
  const auto read_version = [&] { main->model().ReadDevice(); };

  read_version();
  AnswerLast();
  read_version();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines().size() == 4; }, kWaitMs));
  EXPECT_TRUE(Lines().back().startsWith("BRAK ODPOWIEDZI NA: ")) << Lines().back().toStdString();

  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->text(), GetParam().typed);
  // Both reads went to address 1: nothing the box holds was taken.
  EXPECT_EQ(Written(), (std::vector<std::string>{kVersionRead, kVersionRead}));
}

INSTANTIATE_TEST_SUITE_P(Boxes, HalfTypedBoxTest,
                         testing::Values(HalfTypedCase{"address", &MainWindowWidgets::addressBox, "2"},
                                         HalfTypedCase{"address_emptied", &MainWindowWidgets::addressBox, ""},
                                         HalfTypedCase{"display_number_emptied", &MainWindowWidgets::displayNumberBox,
                                                       ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The view follows new lines while it shows the end; a technician reading
// back through the log keeps his place.
TEST_F(TrafficLogTest, FollowsNewLinesOnlyWhileTheViewIsAtTheEnd) {
  SwitchLog();
  QScrollBar* scroll = trafficView->verticalScrollBar();
  for (int n = 0; n < 100; ++n) Sent(Bytes{static_cast<uint8_t>(n)});
  ASSERT_GT(scroll->maximum(), 10);
  EXPECT_EQ(scroll->value(), scroll->maximum());

  scroll->setValue(10);
  Sent(Bytes{0xAA});
  EXPECT_EQ(scroll->value(), 10);
  EXPECT_EQ(Lines().back(), "TX: AA,");

  scroll->setValue(scroll->maximum());
  Sent(Bytes{0xBB});
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_EQ(Lines().back(), "TX: BB,");
}

// Whether the view shows the log's last line at its bottom, as a technician
// following it sees it.
bool ShowsTheLastLine(const QPlainTextEdit* view) {
  const QPoint bottom(4, view->viewport()->height() - 4);
  return view->cursorForPosition(bottom).block() == view->document()->lastBlock();
}

// "Czas" while following: the longer lines still end at the bottom, and
// the view follows the lines after them.
// "CLR" while reading back from the top: the empty log is at its end, and
// the lines after it are followed.
TEST_F(TrafficLogTest, FollowsAgainAfterTheLogIsClearedWhileReadingBack) {
  SwitchLog();
  QScrollBar* scroll = trafficView->verticalScrollBar();
  for (int n = 0; n < 100; ++n) Sent(Bytes{static_cast<uint8_t>(n)});
  scroll->setValue(0);
  Click(clearTrafficButton);
  for (int n = 0; n < 100; ++n) Sent(Bytes{static_cast<uint8_t>(n)});
  ASSERT_GT(scroll->maximum(), 0);
  EXPECT_EQ(scroll->value(), scroll->maximum());
  EXPECT_TRUE(ShowsTheLastLine(trafficView));
}

TEST_F(TrafficLogTest, FollowsNewLinesAfterCzasIsTicked) {
  SwitchLog();
  // A frame whose line just fits the view, and wraps once its time is shown.
  const QFontMetrics metrics(trafficView->font());
  const int width = trafficView->viewport()->width() - 2 * static_cast<int>(trafficView->document()->documentMargin());
  Bytes frame;
  while (metrics.horizontalAdvance("TX: " + QString("00,").repeated(static_cast<int>(frame.size()) + 1)) < width) {
    frame.push_back(0x00);
  }
  ASSERT_GE(metrics.horizontalAdvance("00:00:00.000 TX: " + QString("00,").repeated(static_cast<int>(frame.size()))),
            width);
  for (int n = 0; n < 300; ++n) Sent(frame);
  ASSERT_TRUE(ShowsTheLastLine(trafficView));
  RightClickLog("Czas");
  for (int n = 0; n < 50; ++n) {
    Sent(frame);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(ShowsTheLastLine(trafficView));
  EXPECT_EQ(trafficView->verticalScrollBar()->value(), trafficView->verticalScrollBar()->maximum());
}

TEST_F(TrafficLogTest, OldestLinesGoBeyondFiveThousand) {
  SwitchLog();
  for (int n = 0; n < 5002; ++n) {
    Sent(Bytes{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  }
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 5000);
  EXPECT_EQ(lines.front(), "TX: 00,02,");
  EXPECT_EQ(lines.back(), "TX: 13,89,");
}

TEST_F(TrafficLogTest, TypingAndPastingChangeNothingWhileSelectingAndCopyingWork) {
  SwitchLog();
  Click(readDisplayButton);
  const QStringList logged = Lines();
  ASSERT_EQ(logged.size(), 1);
  QApplication::clipboard()->setText("pasted");

  trafficView->setFocus();
  QTest::keyClicks(trafficView, "abc 123");
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete}) QTest::keyClick(trafficView, key);
  QTest::keyClick(trafficView, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(trafficView, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(trafficView, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Lines(), logged);
  EXPECT_EQ(QApplication::clipboard()->text(), "pasted");

  QTest::keyClick(trafficView, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), logged.front());
}

// "hh:mm:ss.zzz " in front of a line.
const QRegularExpression kTimed(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d) (.*)$"));

// The lines without their times; an empty list when a line has none.
QStringList Untimed(const QStringList& lines) {
  QStringList untimed;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = kTimed.match(line);
    if (!match.hasMatch()) return {};
    untimed << match.captured(2);
  }
  return untimed;
}

TEST_F(TrafficLogTest, CzasShowsWhenEachLineWasLoggedAndTakesItAwayAgain) {
  SwitchLog();
  const QTime before = QTime::currentTime();
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  const QTime after = QTime::currentTime();
  const QStringList plain = Lines();
  ASSERT_EQ(plain.size(), 2);
  // Ticked later: the times are still those of the logging.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QTime::currentTime() != after; }, kWaitMs));

  EXPECT_TRUE(RightClickLog("Czas").contains("Czas [ ]"));
  const QStringList timed = Lines();
  EXPECT_EQ(Untimed(timed), plain);
  EXPECT_EQ(LineColours(), "RB");
  for (const QString& line : timed) {
    const QTime logged = QTime::fromString(line.left(12), QStringLiteral("hh:mm:ss.zzz"));
    // Not across midnight.
    if (before <= after) {
      EXPECT_TRUE(before <= logged && logged <= after) << line.toStdString();
    }
  }

  Click(readInputsButton);
  EXPECT_EQ(Untimed(Lines()), QStringList(plain) << "TX: 01,03,00,04,00,01,C5,CB,");
  EXPECT_EQ(LineColours(), "RBR");

  EXPECT_TRUE(RightClickLog("Czas").contains("Czas [x]"));
  EXPECT_EQ(Lines(), QStringList(plain) << "TX: 01,03,00,04,00,01,C5,CB,");
  EXPECT_EQ(LineColours(), "RBR");
  EXPECT_TRUE(RightClickLog("Czas").contains("Czas [ ]"));
  EXPECT_EQ(Lines().mid(0, 2), timed);
}

TEST_F(TrafficLogTest, CzasIsOffAtFirstAndStaysAsSetWhileTheLogIsClearedOrHidden) {
  EXPECT_TRUE(RightClickLog().contains("Czas [ ]"));
  SwitchLog();
  RightClickLog("Czas");
  Click(clearTrafficButton);
  SwitchLog();
  SwitchLog();
  EXPECT_TRUE(RightClickLog().contains("Czas [x]"));
  Click(readDisplayButton);
  EXPECT_EQ(Untimed(Lines()), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});
}

class SaveLogTest : public TrafficLogTest {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    TrafficLogTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    SwitchLog();
    Click(readDisplayButton);
    port.Receive(Wire("01 03 02 05 07 FA D6"));
    ASSERT_EQ(Lines().size(), 2);
  }

  // "Zapisz..." from the log's menu, answered with `path`.
  QStringList SaveAs(const QString& path) {
    desktop.save_file = path;
    return RightClickLog("Zapisz...");
  }

  static QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(SaveLogTest, TheMenuAddsCzasAndZapiszToTheStandardOneWhichWritesTheShownLines) {
  const QString path = dir.filePath("log.txt");
  // An older, longer file under the name is replaced whole.
  QFile older(path);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write(QByteArray(500, 'x'));
  older.close();
  const std::unique_ptr<QMenu> standard(trafficView->createStandardContextMenu());
  QStringList expected;
  for (const QAction* action : standard->actions()) {
    if (!action->isSeparator()) expected << action->text();
  }

  EXPECT_EQ(SaveAs(path), expected << "Czas [ ]"
                                   << "Zapisz..."
                                   << "Zapisuj do pliku... [ ]"
                                   << "Statystyka łącza");

  EXPECT_EQ(desktop.save_questions, 1);
  EXPECT_EQ(desktop.save_extension, "txt");
  EXPECT_EQ(Contents(path).toStdString(), "TX: 01,03,00,01,00,01,D5,CA,\nRX: 01,03,02,05,07,FA,D6,\n");
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(Lines().size(), 2);
}

TEST_F(SaveLogTest, CancellingWritesNothing) {
  SaveAs(QString());
  EXPECT_EQ(desktop.save_questions, 1);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(Lines().size(), 2);
}

TEST_F(SaveLogTest, TimesShownAreSavedWithTheLines) {
  RightClickLog("Czas");
  const QString path = dir.filePath("log.txt");
  SaveAs(path);
  const QStringList saved = QString::fromUtf8(Contents(path)).split('\n');
  EXPECT_EQ(saved, Lines() << "");
  EXPECT_EQ(Untimed(saved.mid(0, 2)), (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,02,05,07,FA,D6,"}));
}

struct SaveNameCase {
  const char* name;
  const char* folder;  // the real dialog's, under the test's folder, which holds the folder "zapisy.2026"
  const char* typed;   // into the dialog
  const char* written;
};

class SaveNameTest : public SaveLogTest, public testing::WithParamInterface<SaveNameCase> {};

TEST_P(SaveNameTest, TheDialogAddsTxtOnlyToANameWithoutAnExtension) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("zapisy.2026"));
  TypeIntoRealSaveDialog(desktop, dir.filePath(GetParam().folder), GetParam().typed);
  RightClickLog("Zapisz...");

  EXPECT_TRUE(Boxes().isEmpty());
  const QString written = dir.filePath(GetParam().written);
  EXPECT_EQ(Contents(written).toStdString(), "TX: 01,03,00,01,00,01,D5,CA,\nRX: 01,03,02,05,07,FA,D6,\n");
  QStringList files;
  for (const QString& folder : {QString(), QStringLiteral("zapisy.2026")}) {
    for (const QString& file : QDir(dir.filePath(folder)).entryList(QDir::Files)) {
      files << (folder.isEmpty() ? file : folder + '/' + file);
    }
  }
  EXPECT_EQ(files, QStringList{GetParam().written});
}

INSTANTIATE_TEST_SUITE_P(
    Names, SaveNameTest,
    testing::Values(SaveNameCase{"no_extension", ".", "log", "log.txt"}, SaveNameCase{"txt", ".", "log.txt", "log.txt"},
                    SaveNameCase{"an_extension_of_its_own", ".", "log.2026", "log.2026"},
                    SaveNameCase{"a_dot_only_in_the_folder_name", "zapisy.2026", "log", "zapisy.2026/log.txt"},
                    SaveNameCase{"a_dot_at_the_end", ".", "log.", "log."}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedSaveCase {
  const char* name;
  const char* path;  // under the test's folder, which holds the plain file "plik"
};

class FailedSaveTest : public SaveLogTest, public testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSaveTest, ShowsTheNameAndTheReasonAndKeepsTheLog) {
  QFile plain(dir.filePath("plik"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const QStringList logged = Lines();
  const QString path = QDir::cleanPath(dir.filePath(GetParam().path));

  SaveAs(path);

  const QStringList boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1);
  const QString start = "error: Nie można zapisać pliku " + QDir::toNativeSeparators(path) + ": ";
  EXPECT_TRUE(boxes.front().startsWith(start)) << boxes.front().toStdString();
  EXPECT_GT(boxes.front().size(), start.size()) << "no reason given";
  EXPECT_EQ(Lines(), logged);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"plik"});
}

INSTANTIATE_TEST_SUITE_P(Paths, FailedSaveTest,
                         testing::Values(FailedSaveCase{"folder_that_does_not_exist", "brak/log.txt"},
                                         FailedSaveCase{"name_of_a_folder", "."},
                                         FailedSaveCase{"folder_that_is_a_plain_file", "plik/log.txt"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "Zapisuj do pliku...": every line from then on, written to a file as it
// comes, with its time.
class RecordTest : public SaveLogTest {
 protected:
  // Chooses "Zapisuj do pliku..." from the log's menu, the dialog answering
  // with `path`; the menu's captions as they were.
  QStringList Record(const QString& path) {
    desktop.save_file = path;
    return RightClickLog("Zapisuj do pliku...");
  }

  // The file's lines after its heading; each ends in "\n".
  static QStringList Recorded(const QString& path) {
    const QString text = QString::fromUtf8(Contents(path));
    if (text.isEmpty()) return {"empty"};
    if (!text.endsWith('\n')) return {"not ended: " + text};
    const QStringList lines = text.chopped(1).split('\n');
    if (!lines.front().startsWith("# ")) return {"no heading: " + lines.front()};
    return lines.mid(1);
  }

  // The heading's date and time, when the rest of it is as a recording
  // begun on COM1 writes it; otherwise an invalid one.
  static QDateTime HeadingTime(const QString& path) {
    static const QRegularExpression kHeading(
        QStringLiteral("^# (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d) kvx %1, port COM1, "
                       "polecenie: Zapisuj do pliku\\.\\.\\.\\n")
            .arg(QRegularExpression::escape(QStringLiteral(KVX_VERSION))));
    const QRegularExpressionMatch match = kHeading.match(QString::fromUtf8(Contents(path)));
    EXPECT_TRUE(match.hasMatch()) << Contents(path).left(120).toStdString();
    return QDateTime::fromString(match.captured(1), Qt::ISODateWithMs);
  }
};

TEST_F(RecordTest, WritesEveryLineAsItComesAlsoWhileHiddenUntilChosenAgain) {
  const QString path = dir.filePath("zapis.log");
  QFile older(path);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write("starszy zapis\n");
  older.close();
  const QTime before = QTime::currentTime();
  const QDateTime began_before = QDateTime::currentDateTime().addMSecs(-1);

  EXPECT_TRUE(Record(path).contains("Zapisuj do pliku... [ ]"));
  EXPECT_EQ(Recorded(path), QStringList{}) << "the older file is replaced by the heading alone";
  const QDateTime began = HeadingTime(path);
  EXPECT_TRUE(began_before <= began && began <= QDateTime::currentDateTime())
      << began.toString(Qt::ISODateWithMs).toStdString();
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  // In the file as soon as shown, while the recording goes on.
  EXPECT_EQ(Untimed(Recorded(path)), Lines().mid(2));
  EXPECT_EQ(Untimed(Recorded(path)), (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,02,05,07,FA,D6,"}));

  SwitchLog();
  ASSERT_FALSE(trafficGroup->isVisible());
  Click(readModeButton);
  port.Receive(RefusalOf(port.written.back()));
  Click(readDisplayButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded(path).size() == 6; }, kWaitMs))
      << Recorded(path).join('\n').toStdString();
  const QTime after = QTime::currentTime();
  const QStringList recorded = Recorded(path);
  EXPECT_EQ(Untimed(recorded),
            (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,02,05,07,FA,D6,", "TX: 01,03,00,64,00,01,C5,D5,",
                         "RX: 01,83,02,C0,F1,", QStringLiteral("ODMOWA: 01,03,00,64,00,01,C5,D5, (wyjątek 2)"),
                         "TX: 01,03,00,01,00,01,D5,CA,"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Recorded(path).size() == 7; }, kWaitMs));
  EXPECT_EQ(Untimed(Recorded(path)).back(), "BRAK ODPOWIEDZI NA: 01,03,00,01,00,01,D5,CA, — nic nie wróciło");
  for (const QString& line : recorded) {
    const QTime logged = QTime::fromString(line.left(12), QStringLiteral("hh:mm:ss.zzz"));
    // Not across midnight.
    if (before <= after) {
      EXPECT_TRUE(before <= logged && logged <= after) << line.toStdString();
    }
  }

  EXPECT_TRUE(Record(QString()).contains("Zapisuj do pliku... [x]"));
  EXPECT_EQ(desktop.save_questions, 1) << "stopping asks for nothing";
  const QStringList stopped = Recorded(path);
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  SwitchLog();
  Click(readDisplayButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines().size() == 1; }, kWaitMs));
  EXPECT_EQ(Recorded(path), stopped);
  EXPECT_TRUE(RightClickLog().contains("Zapisuj do pliku... [ ]"));
  EXPECT_TRUE(Boxes().isEmpty());
}

// The real dialog, given a name without an extension: the recording goes to
// that name with ".txt", the file the dialog would have asked about.
TEST_F(RecordTest, TheDialogAddsTxtToANameWithoutAnExtension) {
  TypeIntoRealSaveDialog(desktop, dir.path(), QStringLiteral("rec1"));
  EXPECT_TRUE(RightClickLog("Zapisuj do pliku...").contains("Zapisuj do pliku... [ ]"));
  EXPECT_EQ(desktop.save_extension, "txt");
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"rec1.txt"});
  EXPECT_EQ(Untimed(Recorded(dir.filePath("rec1.txt"))),
            (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,02,05,07,FA,D6,"}));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

// The dialog offers text and the two captures for Wireshark, which the
// name's extension chooses between.
TEST_F(RecordTest, TheDialogOffersTextAndTheTwoCaptures) {
  Record(QString());
  EXPECT_EQ(desktop.save_filter,
            "Tekst (*.txt);;Przechwycenie pcapng (*.pcapng);;Przechwycenie pcap (*.pcap);;Wszystkie pliki (*)");
  EXPECT_EQ(desktop.save_extension, "txt");
}

struct RecordingChoiceCase {
  const char* name;
  const char* choice;  // the filter chosen in the real dialog
  const char* written;
  QByteArray starts_with;  // the file's first bytes, which tell its format
};

class RecordingChoiceTest : public RecordTest, public testing::WithParamInterface<RecordingChoiceCase> {};

// A name typed without an extension gets the one of the filter chosen, and
// the file is written in that format.
TEST_P(RecordingChoiceTest, TheFilterChosenGivesANameItsExtension) {
  TypeIntoRealSaveDialog(desktop, dir.path(), QStringLiteral("rec"), QString::fromUtf8(GetParam().choice));
  EXPECT_TRUE(RightClickLog("Zapisuj do pliku...").contains("Zapisuj do pliku... [ ]"));
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_TRUE(Record(QString()).contains("Zapisuj do pliku... [x]"));

  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{GetParam().written});
  EXPECT_TRUE(Contents(dir.filePath(GetParam().written)).startsWith(GetParam().starts_with))
      << Contents(dir.filePath(GetParam().written)).left(8).toHex(' ').toStdString();
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filters, RecordingChoiceTest,
                         testing::Values(RecordingChoiceCase{"text", "Tekst (*.txt)", "rec.txt", "# "},
                                         RecordingChoiceCase{"pcapng", "Przechwycenie pcapng (*.pcapng)", "rec.pcapng",
                                                             QByteArray::fromHex("0a0d0d0a")},
                                         RecordingChoiceCase{"pcap", "Przechwycenie pcap (*.pcap)", "rec.pcap",
                                                             QByteArray::fromHex("d4c3b2a1")},
                                         RecordingChoiceCase{"all_files_keeps_text", "Wszystkie pliki (*)", "rec.txt",
                                                             "# "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name ending in ".pcapng" records a capture, which tshark decodes: a
// read and its answer, a request and its refusal.
TEST_F(RecordTest, ANameEndingInPcapngRecordsACapture) {
  TypeIntoRealSaveDialog(desktop, dir.path(), QStringLiteral("rec2.pcapng"));
  EXPECT_TRUE(RightClickLog("Zapisuj do pliku...").contains("Zapisuj do pliku... [ ]"));
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  Click(readModeButton);
  port.Receive(RefusalOf(port.written.back()));
  EXPECT_TRUE(Record(QString()).contains("Zapisuj do pliku... [x]"));

  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"rec2.pcapng"});
  const TsharkRead read = TsharkFields(dir.filePath("rec2.pcapng"), {"frame.p2p_dir", "modbus.func_code",
                                                                     "modbus.regval_uint16", "modbus.exception_code"});
  ASSERT_EQ(read.problem.toStdString(), "");
  EXPECT_EQ(read.rows.join(" | ").toStdString(), "0\t3\t\t | 1\t3\t1287\t | 0\t3\t\t | 1\t3\t\t2");
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join('\n').toStdString();
}

TEST_F(RecordTest, CancellingTheDialogRecordsNothing) {
  EXPECT_TRUE(Record(QString()).contains("Zapisuj do pliku... [ ]"));
  EXPECT_EQ(desktop.save_questions, 1);
  EXPECT_TRUE(RightClickLog().contains("Zapisuj do pliku... [ ]"));
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_TRUE(Boxes().isEmpty());
}

struct FailedRecordCase {
  const char* name;
  const char* path;  // under the test's folder when relative
  const char* box;   // the box's text up to the reason, %1 the name
};

class FailedRecordTest : public RecordTest, public testing::WithParamInterface<FailedRecordCase> {};

// Told once, by its name and the system's reason; the recording stops and
// the log goes on.
TEST_P(FailedRecordTest, IsToldOnceAndTheRecordingStops) {
  const QString path = QDir(dir.path()).absoluteFilePath(GetParam().path);
  if (path == "/dev/full" && !QFileInfo(path).isWritable()) GTEST_SKIP() << "no /dev/full to write to";

  Record(path);
  Click(readDisplayButton);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  Click(readInputsButton);
  port.Receive(Wire("01 03 02 01 81 79 B4"));

  const QStringList boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
  const QString start = QString::fromUtf8(GetParam().box).arg(QDir::toNativeSeparators(path));
  EXPECT_TRUE(boxes.front().startsWith(start)) << boxes.front().toStdString();
  EXPECT_GT(boxes.front().size(), start.size()) << "no reason given";
  EXPECT_TRUE(RightClickLog().contains("Zapisuj do pliku... [ ]"));
  EXPECT_EQ(Lines().size(), 6);
}

INSTANTIATE_TEST_SUITE_P(Files, FailedRecordTest,
                         testing::Values(FailedRecordCase{"folder_that_does_not_exist", "brak/zapis.log",
                                                          "error: Nie można zapisać pliku %1: "},
                                         FailedRecordCase{"disk_full", "/dev/full",
                                                          "error: Zapis do pliku %1 przerwany: "}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx

namespace kvx {
namespace {

// "Statystyka łącza" from the log's menu: one window with what the line did
// since START (the version and the state read, then a read of the inputs
// and a refusal), as the session counts it.
TEST_F(TrafficLogTest, StatystykaLaczaShowsTheLinesCountsSinceStart) {
  SwitchLog();
  Click(readInputsButton);
  AnswerLast();
  Click(readModeButton);
  port.Receive(RefusalOf(port.written.last()));
  RightClickLog("Statystyka łącza");
  RightClickLog("Statystyka łącza");

  std::vector<QWidget*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == "Statystyka łącza") shown.push_back(widget);
  }
  ASSERT_EQ(shown.size(), 1u) << "chosen twice, one window";
  const auto value = [&](const char* name) { return shown[0]->findChild<QLabel*>(name)->text().toStdString(); };
  EXPECT_EQ(value("sentValue"), "4");
  EXPECT_EQ(value("answeredValue"), "3");
  EXPECT_EQ(value("refusedValue"), "1 (wyjątek 2: 1)");
  EXPECT_EQ(value("unansweredValue"), "0");
  EXPECT_EQ(value("badCrcValue"), "0");
  EXPECT_NE(value("answerTimeValue").find("mediana"), std::string::npos) << value("answerTimeValue");
  shown[0]->close();
}

// "Statystyka łącza" says why the last request left unanswered went so,
// and counts what came that could not be taken: an answer from another
// address, one that failed its CRC, one that came late.
TEST_F(TrafficLogTest, StatystykaLaczaShowsTheLastCauseAndWhatCouldNotBeTaken) {
  SwitchLog();
  Click(readModeButton);
  port.Receive(Wire("02 03 02 01 0C FD D1"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == "BRAK ODP."; }, kWaitMs));
  // The next request waits for the line to go quiet; its answer fails its
  // check, then the right one comes, late.
  Click(readInputsButton);
  ASSERT_TRUE(WaitForWritten(2));
  port.Receive(Wire("01 03 02 00 00 00 00"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Lines().last().startsWith("BRAK ODPOWIEDZI NA: "); }, kWaitMs));
  EXPECT_EQ(Lines().last(), "BRAK ODPOWIEDZI NA: 01,03,00,04,00,01,C5,CB, — złe CRC: 1");
  RightClickLog("Statystyka łącza");
  QWidget* shown = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && widget->windowTitle() == "Statystyka łącza") shown = widget;
  }
  ASSERT_NE(shown, nullptr);
  const auto value = [&](const char* name) { return shown->findChild<QLabel*>(name)->text().toStdString(); };
  EXPECT_EQ(value("otherAddressValue"), "1");
  EXPECT_EQ(value("badCrcValue"), "1");
  EXPECT_EQ(value("lastCauseValue"),
            "odpowiedzi wróciły, ale nie przeszły kontroli (złe CRC: 1, prób: 1, bajtów: 7): sprawdź prędkość łącza "
            "(115200 8N1), jego terminację i zakłócenia na przewodach");

  port.Receive(AnswerTo(port.written.last()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return value("lateValue") == "1"; }, kWaitMs)) << value("lateValue");
  EXPECT_EQ(value("lastCauseValue").rfind("urządzenie o adresie 1 odpowiedziało, ale za późno: po ", 0), 0u)
      << value("lastCauseValue");
  shown->close();
}

}  // namespace
}  // namespace kvx
