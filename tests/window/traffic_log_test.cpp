// "Serwis": the coloured hex log of every frame sent and every receive
// buffer, read-only, and saved as text from its context menu.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>

#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

class TrafficLogTest : public ConnectedWindowTest {
 protected:
  void SwitchLog() { Click(ui().BoxSerwis); }

  QStringList Lines() {
    const QString text = ui().trm->toPlainText();
    return text.isEmpty() ? QStringList{} : text.split('\n');
  }

  // Right-click on the log: the captions of the menu it opens. The menu is
  // closed again, then the action captioned `choose` is triggered, as a click
  // on it does; no test can hang in the menu.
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
          captions << action->text();
          if (action->text() == choose) chosen = action;
        }
        menu->close();
        if (chosen != nullptr) chosen->trigger();
      }
    });
    const QPoint inside(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, ui().trm->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(ui().trm->viewport(), &event);
    return captions;
  }

  // 'R' red, 'B' blue, per line.
  std::string LineColours() {
    std::string colours;
    for (QTextBlock block = ui().trm->document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty()) continue;
      const QColor colour = block.begin().fragment().charFormat().foreground().color();
      colours += colour == clRed ? 'R' : colour == clBlue ? 'B' : '?';
    }
    return colours;
  }
};

TEST_F(TrafficLogTest, SwitchingOnShowsAnEmptyLogAndWidensTheWindow) {
  const int narrow = main->width();
  EXPECT_EQ(ui().trm->toPlainText(), "trm");

  SwitchLog();
  EXPECT_TRUE(ui().BoxSerwis->isChecked());
  EXPECT_TRUE(ui().Grouptrm->isVisible());
  EXPECT_TRUE(Lines().isEmpty());
  EXPECT_GT(main->width(), narrow);
  EXPECT_EQ(main->width(), ui().Grouptrm->geometry().right() + 1);

  Click(ui().ButtonCoLed);
  SwitchLog();
  EXPECT_FALSE(ui().Grouptrm->isVisible());
  EXPECT_EQ(main->width(), narrow);
  Click(ui().ButtonCoLed);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,01,00,01,D5,CA,"});

  SwitchLog();
  EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(TrafficLogTest, RequestGivesOneRedLineWithTheWholeFrame) {
  SwitchLog();
  Click(ui().ButtonCoLed);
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
    testing::Values(RxCase{"answer_in_two_chunks",
                           {"01 03", "02 00 2A 39 9B"},
                           {"RX: 01,03,", "RX: 01,03,02,00,2A,39,9B,"}},
                    RxCase{"upper_case_letters_and_leading_zeros",
                           {"01 03 02 A0 FF 80 04"},
                           {"RX: 01,03,02,A0,FF,80,04,"}},
                    RxCase{"bytes_the_parser_drops_are_shown", {"7F"}, {"RX: 7F,"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrafficLogTest, ClrEmptiesTheLogAndTheNextLineIsTheFirst) {
  SwitchLog();
  Click(ui().ButtonCoLed);
  port.Receive(Wire("01 03 02 05 07 FA D6"));
  Click(ui().Button2);
  EXPECT_TRUE(Lines().isEmpty());
  Click(ui().Button9);
  EXPECT_EQ(Lines(), QStringList{"TX: 01,03,00,04,00,01,C5,CB,"});
}

// Each line takes the focus, so a box that had it is left: its exit runs.
TEST_F(TrafficLogTest, EveryLineMovesTheFocusToTheLog) {
  SwitchLog();
  TypeInto(ui().EditAdr, "");
  port.Receive(Wire("01 03"));
  EXPECT_TRUE(ui().trm->hasFocus());
  EXPECT_EQ(ui().EditAdr->text(), "1");
  EXPECT_EQ(ui().trm->textCursor().position(), ui().trm->document()->characterCount() - 1);
}

TEST_F(TrafficLogTest, OldestLinesGoBeyondFiveThousand) {
  SwitchLog();
  for (int n = 0; n < 5002; ++n) {
    main->session().SendFrame(Bytes{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
  }
  const QStringList lines = Lines();
  ASSERT_EQ(lines.size(), 5000);
  EXPECT_EQ(lines.front(), "TX: 00,02,");
  EXPECT_EQ(lines.back(), "TX: 13,89,");
}

TEST_F(TrafficLogTest, TypingAndPastingChangeNothingWhileSelectingAndCopyingWork) {
  SwitchLog();
  Click(ui().ButtonCoLed);
  const QStringList logged = Lines();
  ASSERT_EQ(logged.size(), 1);
  QApplication::clipboard()->setText("pasted");

  ui().trm->setFocus();
  QTest::keyClicks(ui().trm, "abc 123");
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete}) QTest::keyClick(ui().trm, key);
  QTest::keyClick(ui().trm, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(ui().trm, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(ui().trm, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Lines(), logged);
  EXPECT_EQ(QApplication::clipboard()->text(), "pasted");

  QTest::keyClick(ui().trm, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), logged.front());
}

class SaveLogTest : public TrafficLogTest {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    TrafficLogTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    SwitchLog();
    Click(ui().ButtonCoLed);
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

TEST_F(SaveLogTest, TheMenuAddsZapiszToTheStandardOneWhichWritesTheShownLines) {
  const QString path = dir.filePath("log.txt");
  // An older, longer file under the name is replaced whole.
  QFile older(path);
  ASSERT_TRUE(older.open(QIODevice::WriteOnly));
  older.write(QByteArray(500, 'x'));
  older.close();
  const std::unique_ptr<QMenu> standard(ui().trm->createStandardContextMenu());
  QStringList expected;
  for (const QAction* action : standard->actions()) {
    if (!action->isSeparator()) expected << action->text();
  }

  EXPECT_EQ(SaveAs(path), expected << "Zapisz...");

  EXPECT_EQ(desktop.save_questions, 1);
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

INSTANTIATE_TEST_SUITE_P(
    Paths, FailedSaveTest,
    testing::Values(FailedSaveCase{"folder_that_does_not_exist", "brak/log.txt"},
                    FailedSaveCase{"name_of_a_folder", "."},
                    FailedSaveCase{"folder_that_is_a_plain_file", "plik/log.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
