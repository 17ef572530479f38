// A firmware update through "Zmiana Firmware", the test playing the unit on
// the fake port: after a done update the window reads the unit back by
// itself, and a unit that does not come back, or an update that fails, is
// told in one box.
#include <QTemporaryDir>
#include <QTranslator>
#include <climits>

#include "app/language.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/update_boxes.h"
#include "tests/support/update_through_window.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

const char* const kRestartRequest = "01 10 00 64 00 01 02 00 01 6F B4";
const char* const kEndFrame = "4D 66 01 4B FF";
const char* const kVersionRead = "01 03 00 64 00 01 C5 D5";
const char* const kStartRead = "01 03 00 01 00 04 15 C9";
const QString kWarning = kUpdateWarningBox;
const QString kDone = kUpdateDoneBox;

// Version 0.13, "Odkurzacz": what the unit runs after the update.
QByteArray NewVersionAnswer() {
  Bytes answer = {0x01, kReadHoldingRegisters, 0x02, 0x0D, 0x01};
  AppendCrc(answer);
  return ToQByteArray(answer);
}

class ReadBackTest : public WindowTest {
 protected:
  QTemporaryDir dir;
  QObject unit_timers;  // answers not yet given go with the test
  // After the end frame: how many questions for the version the unit leaves
  // unanswered while it starts its new firmware.
  int silent_questions = 0;
  // Every "!" lost: the unit stopped answering mid-update.
  bool blocks_unanswered = false;
  std::optional<qsizetype> end_frame_at;
  // What the status box said, each time it changed.
  QStringList statuses;

  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    Start();
    PlayTheUnit();
    // START, the unit answering, and the traffic view shown.
    Click(startButton);
    ASSERT_TRUE(Idle());
    Click(trafficViewBox);
    port.written.clear();
    QObject::connect(statusBox, &QLineEdit::textChanged, &unit_timers,
                     [this](const QString& text) { statuses << text; });
  }

  // Since the window connected again after the update.
  QStringList StatusesAfterTheUpdate() const { return statuses.mid(statuses.lastIndexOf("ROZŁĄCZONY") + 1); }

  // The traffic view's lines since the end frame.
  QStringList TrafficAfterTheUpdate() const {
    const QString traffic = trafficView->toPlainText();
    return traffic.mid(traffic.lastIndexOf("TX: 4D,66,01,4B,FF,")).split('\n');
  }

  // Every block acknowledged, nothing said to the restart request or the
  // end frame, and after the update the version it now runs.
  void PlayTheUnit() {
    port.on_write = [this](const QByteArray& frame) {
      const std::string hex = Hex(frame);
      QByteArray answer;
      if (frame.startsWith("\x4D\x65")) {
        if (blocks_unanswered) return;
        answer = "!";
      } else if (hex == kEndFrame) {
        end_frame_at = port.written.size() - 1;
        return;
      } else if (hex == kRestartRequest) {
        return;
      } else if (end_frame_at && hex == kVersionRead) {
        if (silent_questions > 0) {
          --silent_questions;
          return;
        }
        answer = NewVersionAnswer();
      } else {
        answer = AnswerTo(frame);
      }
      QTimer::singleShot(0, &unit_timers, [this, answer] { port.Receive(answer); });
    };
  }

  // A five-byte firmware file through "Zmiana Firmware".
  void Update() {
    const QString path = dir.filePath("update.kvx");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x6B\x76\x78\x12\x77", 5);
    file.close();
    UpdateThroughTheWindow(*main, firmwareButton, desktop, path);
  }

  std::vector<std::string> WrittenAfterTheUpdate() const {
    if (!end_frame_at) return {};
    return Frames(port.written.mid(*end_frame_at + 1));
  }

  bool Idle() {
    return QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs);
  }
};

TEST_F(ReadBackTest, ADoneUpdateEndsWithTheUnitReadBackOnceItAnswers) {
  silent_questions = 2;
  const int opened = port.open_calls;
  const int closed = port.close_calls;

  Update();

  // The dialog ends as designed: the window disconnected.
  ExpectDisconnected();
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.13"; }, kWaitMs));
  ASSERT_TRUE(Idle());
  // Asked until it answers, then read as START reads it.
  EXPECT_EQ(WrittenAfterTheUpdate(),
            (std::vector<std::string>{kVersionRead, kVersionRead, kVersionRead, kVersionRead, kStartRead}));
  EXPECT_EQ(port.close_calls, closed + 1);
  EXPECT_EQ(port.open_calls, opened + 1);
  EXPECT_EQ(Boxes(), (QStringList{"beep", kWarning, kDone}));
  // Silent while it started its new firmware, then answering.
  EXPECT_EQ(StatusesAfterTheUpdate(), (QStringList{"POŁĄCZONY", "BRAK ODP.", "POŁĄCZONY"}));
  ExpectConnected();
  // The traffic view shows the reads, and each question left unanswered.
  const QStringList after_update = TrafficAfterTheUpdate();
  EXPECT_EQ(after_update.count("TX: 01,03,00,64,00,01,C5,D5,"), 4) << after_update.join(" | ").toStdString();
  EXPECT_EQ(after_update.count("BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5, — nic nie wróciło"), 2)
      << after_update.join(" | ").toStdString();
  EXPECT_TRUE(after_update.contains("TX: 01,03,00,01,00,04,15,C9,")) << after_update.join(" | ").toStdString();
}

TEST_F(ReadBackTest, AUnitThatDoesNotComeBackGetsOneBoxThatSaysWhatToTry) {
  silent_questions = INT_MAX;

  Update();

  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == 4; }, kWaitMs));
  EXPECT_EQ(Boxes(), (QStringList{"beep", kWarning, kDone, NotBackBox("0.5")}));
  const std::vector<std::string> asked = WrittenAfterTheUpdate();
  EXPECT_GE(asked.size(), 2u);
  EXPECT_EQ(asked, std::vector<std::string>(asked.size(), kVersionRead));
  EXPECT_EQ(firmwareVersionLabel->text(), "x:xx");
  // Still connected, to a unit that does not answer: STOP and START are the
  // way on. Silent from the first question on, through the box and after.
  EXPECT_EQ(StatusesAfterTheUpdate(), (QStringList{"POŁĄCZONY", "BRAK ODP."}));
  ExpectSilent();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(StatusesAfterTheUpdate(), (QStringList{"POŁĄCZONY", "BRAK ODP."}));
  ExpectSilent();
  // One line for each question left unanswered.
  const QStringList after_update = TrafficAfterTheUpdate();
  EXPECT_EQ(after_update.count("TX: 01,03,00,64,00,01,C5,D5,"), static_cast<qsizetype>(asked.size()))
      << after_update.join(" | ").toStdString();
  EXPECT_EQ(after_update.count("BRAK ODPOWIEDZI NA: 01,03,00,64,00,01,C5,D5, — nic nie wróciło"),
            static_cast<qsizetype>(asked.size()))
      << after_update.join(" | ").toStdString();
}

TEST_F(ReadBackTest, StartDuringTheCloseWaitTakesTheLineAndNothingMoreIsAsked) {
  const int opened = port.open_calls;

  Update();
  Click(startButton);
  ASSERT_TRUE(Idle());
  // Longer than the close wait and a question's answer time together.
  QTest::qWait(static_cast<int>(2 * (timings.close_wait + timings.answer_time).count()));

  EXPECT_EQ(WrittenAfterTheUpdate(), (std::vector<std::string>{kVersionRead, kStartRead}));
  EXPECT_EQ(port.open_calls, opened);
  EXPECT_EQ(firmwareVersionLabel->text(), "0.13");
  EXPECT_EQ(Boxes(), (QStringList{"beep", kWarning, kDone}));
}

// The unit loses its power mid-update: no block is acknowledged any more.
// One box says it all, nothing else is reported, and the unit is not read
// back.
TEST_F(ReadBackTest, AFailedUpdateIsToldInOneBoxAndTheUnitIsNotReadBack) {
  blocks_unanswered = true;
  const int opened = port.open_calls;

  Update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));

  EXPECT_EQ(Boxes(), (QStringList{"beep", kWarning, "beep", NoAnswerBox(1, 1)}));
  EXPECT_EQ(port.open_calls, opened);
  ExpectDisconnected();
}

// The boxes of a failed update and of a unit that did not come back, in
// English.
class ReadBackInEnglishTest : public ReadBackTest {
 protected:
  QTranslator translator;

  void SetUp() override {
    ASSERT_TRUE(InstallLanguage(translator, Language::kEnglish));
    ReadBackTest::SetUp();
    shared_words.Remove();
  }
};

TEST_F(ReadBackInEnglishTest, AUnitThatDoesNotComeBackIsToldWhatToTry) {
  silent_questions = INT_MAX;

  Update();

  ASSERT_TRUE(QTest::qWaitFor([&] { return Boxes().size() == 4; }, kWaitMs));
  EXPECT_EQ(Boxes().back(),
            "error: The KVX has not answered for 0.5 s after the update: it may be waiting in its bootloader. Check "
            "its power and wiring, then connect again (STOP, START); if it still does not answer, load the file "
            "again.");
}

TEST_F(ReadBackInEnglishTest, AFailedUpdateSaysWhyAndWhatToDo) {
  blocks_unanswered = true;

  Update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));

  EXPECT_EQ(Boxes().back(),
            "error: No answer from the KVX, update failed\n"
            "Block 1 of 1 got no acknowledgement after 5 resends.\n"
            "The KVX may be waiting in its bootloader. Connect again (START) and load the file again: that recovers "
            "it.");
}

}  // namespace
}  // namespace kvx
