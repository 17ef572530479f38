// The firmware dialog: choosing and checking a file, and the transfer with
// its boxes, frames, gauge, line of details and locked controls, against the
// fake port. The test plays the unit: it watches each frame the dialog writes
// and answers "!" when the scenario wants, while the update's timers (small
// ones) run in the event loop.
#include "firmware/firmware_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "firmware/chosen_firmware.h"
#include "firmware/shortened_path.h"
#include "session/firmware_updater.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/shown_dialog.h"
#include "tests/support/update_boxes.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

// Generous: far over the longest wait between two frames, the end pause.
constexpr int kWaitMs = 10000;

const char* const kResetRequest = "01 10 00 64 00 01 02 00 01 6F B4";
const char* const kEndFrame = "4D 66 01 4B FF";
const char* const kVersionAnswer = "01 03 02 0C 01 7C 84";
const QString kWarning = QStringLiteral("warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA");
const QString kDone = QStringLiteral("information: Aktualizacja zakonczona");
const QString kSilence = QStringLiteral("BRAK ODP.");
// A way out of the dialog tried while the transfer runs.
const QString kStillRunning =
    QStringLiteral("information: Trwa aktualizacja firmware. Nie można zamknąć okna do jej zakończenia.");

// The one data block of the five-byte file 6B 76 78 12 77.
std::string FiveByteFileBlock() {
  std::string block = "4D 65 81 00 12";
  for (int i = 0; i < 127; ++i) block += " FF";
  return block + " C6";
}
const std::string kFiveByteFileBlock = FiveByteFileBlock();

std::string BlockFrame(uint8_t number, const Bytes& payload, size_t offset) {
  const size_t count = std::min(kBootBlockSize, payload.size() - offset);
  const Bytes data(payload.begin() + static_cast<std::ptrdiff_t>(offset),
                   payload.begin() + static_cast<std::ptrdiff_t>(offset + count));
  return ToHex(BuildBootFrame(kBootDataBlock, DataBlockPayload(number, data)));
}

// The frames of a payload's blocks, in order, without resends.
std::vector<std::string> BlockFrames(const Bytes& payload) {
  std::vector<std::string> frames;
  for (size_t offset = 0, number = 0; offset < payload.size(); offset += kBootBlockSize, ++number) {
    frames.push_back(BlockFrame(static_cast<uint8_t>(number), payload, offset));
  }
  return frames;
}

bool IsDataBlock(const QByteArray& frame) { return frame.startsWith("\x4D\x65"); }

// A line of the transfer's details with the figures that depend on the clock
// replaced, once their format is checked: "N B/s" for a speed, "m:ss" for a
// time left that is not "0:00" (with every block in, the pauses still to
// come are left).
QString WithoutClockFigures(QString line) {
  line.replace(QRegularExpression(QStringLiteral("\\d+ B/s")), QStringLiteral("N B/s"));
  line.replace(QRegularExpression(QStringLiteral("· (?!0:00 )\\d+:[0-5]\\d ·")), QStringLiteral("· m:ss ·"));
  return line;
}

// How the unit answers the nth data block written (from 1): at once, only
// once the block's copy has gone out (so its timeout ran out first, and the
// late "!" comes just before the copy's own), or never.
enum class Answer { kAtOnce, kAfterItsCopy, kNever };
using Script = std::function<Answer(int)>;

Answer AlwaysAtOnce(int) { return Answer::kAtOnce; }

// Counts the paintings of a widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

class FirmwareDialogTest : public WindowTest {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    Start();
    Connect();
    // The version asked for at START is answered, so that the status shows
    // a unit that answers when the update begins.
    port.Receive(Wire(kVersionAnswer));
    ASSERT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
    port.written.clear();
    desktop.events.clear();
  }

  QString WriteFile(const QString& name, const Bytes& bytes) {
    QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  // The file the dialog names: the whole path in the tooltip of its label,
  // whose text ends with the file's name; the label's text while it names
  // none.
  static QString FileNamed(FirmwareDialog& dialog) {
    const QLabel* label = Find<QLabel>(dialog, "fileNameLabel");
    if (label->toolTip().isEmpty()) return label->text();
    if (!label->text().endsWith(QFileInfo(label->toolTip()).fileName())) return "shown: " + label->text();
    return label->toolTip();
  }

  // Where the dialogs keep the file chosen, as the window does between them.
  ChosenFirmware chosen;

  // Start pressed: the first frame after the restart request, the block that
  // carries the start of the file.
  std::string FirstBlockOfStart(FirmwareDialog& dialog) {
    port.written.clear();
    Click(Find<QPushButton>(dialog, "startButton"));
    if (!QTest::qWaitFor([&] { return port.written.size() >= 2; }, kWaitMs)) return "nothing after the restart";
    EXPECT_EQ(Hex(port.written.at(0)), kResetRequest);
    return Hex(port.written.at(1));
  }

  // A dialog with a file chosen, and the gauge's values and the line under
  // it recorded (the dialog goes first).
  QList<int> gauge;
  QStringList details;
  // Runs at every turn of the event loop while the unit waits.
  std::function<void()> watch;
  std::unique_ptr<FirmwareDialog> dialog;

  FirmwareDialog& OpenWith(const Bytes& file) {
    dialog = std::make_unique<FirmwareDialog>(*main, chosen, main.get());
    dialog->show();
    QObject::connect(Find<QProgressBar>(*dialog, "progressBar"), &QProgressBar::valueChanged,
                     [this](int value) { gauge << value; });
    Choose(*dialog, WriteFile("update.kvx", file));
    return *dialog;
  }

  // Spins the event loop until `condition` holds, looking at the dialog at
  // every turn; false if it did not come.
  bool SpinUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(
        [&] {
          NoteDetails();
          if (watch) watch();
          return condition();
        },
        kWaitMs);
  }

  bool SpinUntilWritten(qsizetype frames) {
    return SpinUntil([&] { return port.written.size() >= frames; });
  }

  // The unit on the line from the Start click on: every data block written
  // is answered as `script` says, until the dialog closes or `over` holds
  // with every frame written so far seen. False if the dialog stalled.
  bool PlayUnit(const Script& script, const std::function<bool()>& over = {}) {
    const auto ended = [&] { return over ? over() : !dialog->isVisible(); };
    qsizetype seen = 0;
    int data_frames = 0;
    int late_answers = 0;
    for (;;) {
      if (!SpinUntil([&] { return port.written.size() > seen || ended(); })) return false;
      if (port.written.size() == seen) return true;
      if (!IsDataBlock(port.written.at(seen++))) continue;
      ++data_frames;
      // The unit answers in order: a late "!" comes before the copy's own.
      for (; late_answers > 0; --late_answers) port.Receive("!");
      switch (script(data_frames)) {
        case Answer::kAtOnce:
          port.Receive("!");
          break;
        case Answer::kAfterItsCopy:
          ++late_answers;
          break;
        case Answer::kNever:
          break;
      }
    }
  }

  // Start clicked and the update played to its end.
  void RunUpdate(FirmwareDialog& dialog, const Script& script = AlwaysAtOnce) {
    port.written.clear();
    Click(Find<QPushButton>(dialog, "startButton"));
    EXPECT_TRUE(PlayUnit(script)) << "the update stalled after " << port.written.size() << " frames";
  }

  // The line's texts seen while the transfer ran and the one it ended with,
  // without the clock's figures.
  QStringList DetailsSeen() {
    NoteDetails();
    return details;
  }

  void NoteDetails() {
    if (!dialog) return;
    const QString line = WithoutClockFigures(Find<QLabel>(*dialog, "progressLabel")->text());
    if (!line.isEmpty() && (details.isEmpty() || details.back() != line)) details << line;
  }

  void Choose(FirmwareDialog& dialog, const QString& path) {
    desktop.chosen_file = path;
    Click(Find<QPushButton>(dialog, "fileButton"));
  }

  // The port closes after the close wait, as after STOP.
  bool PortClosesAfterStop() {
    return QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs);
  }

  QStringList Events() const { return desktop.events; }
};

TEST_F(FirmwareDialogTest, FileChoiceFollowsTheLastCheck) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  const QString good = WriteFile("good.kvx", FromHex("6B 76 78 12 77"));
  const QString bad = WriteFile("bad.kvx", FromHex("4D 5A 90 00 03"));

  Choose(dialog, good);
  EXPECT_EQ(desktop.file_filter, QStringLiteral("KVX Firmware (*.kvx)"));
  EXPECT_TRUE(Find<QLabel>(dialog, "progressLabel")->text().isEmpty());
  EXPECT_EQ(FileNamed(dialog), good);
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  EXPECT_TRUE(Events().isEmpty());

  Choose(dialog, bad);
  EXPECT_EQ(Events(), (QStringList{"error: Zly format pliku", "beep", "error: Bląd CRC pliku konfiguracji"}));
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());

  Choose(dialog, good);
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());

  // Cancelling keeps the file and the button as they are.
  desktop.events.clear();
  Choose(dialog, QString());
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  EXPECT_EQ(FileNamed(dialog), good);
  EXPECT_TRUE(Events().isEmpty());
  EXPECT_EQ(FirstBlockOfStart(dialog), kFiveByteFileBlock);
}

// A path too long for the label loses the middle of its folder, never the
// file's name, which tells the version; the whole path is the tooltip.
TEST_F(FirmwareDialogTest, ALongPathIsShortenedInTheMiddleWithTheFileNameWhole) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  const QString folder = QStringLiteral("serwis/aktualizacje-wyswietlaczy-kvx/wersje-wydane-2026/grudzien");
  ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
  const QString path = WriteFile(folder + QStringLiteral("/kvx-0.13.kvx"), FromHex("6B 76 78 12 77"));

  Choose(dialog, path);

  const QLabel* label = Find<QLabel>(dialog, "fileNameLabel");
  EXPECT_EQ(label->toolTip(), path);
  const QString shown = label->text();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("…/grudzien/kvx-0.13.kvx")) ||
              (shown.endsWith(QStringLiteral("/kvx-0.13.kvx")) && shown.contains(QStringLiteral("…"))))
      << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(path.left(4))) << shown.toStdString();
  EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width()) << shown.toStdString();
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
}

struct ShortenedCase {
  const char* name;
  const char* path;
  int width;  // in pixels, at 11 px Liberation Sans
  const char* shown;
};

class ShortenedPathTest : public testing::TestWithParam<ShortenedCase> {};

TEST_P(ShortenedPathTest, KeepsTheFileNameWhole) {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(11);
  const QFontMetrics metrics(font);
  const QString shown = ShortenedPath(QString::fromUtf8(GetParam().path), metrics, GetParam().width);
  EXPECT_EQ(shown.toStdString(), GetParam().shown);
  if (shown.size() < QString::fromUtf8(GetParam().path).size() && !shown.startsWith(QStringLiteral("…"))) {
    EXPECT_LE(metrics.horizontalAdvance(shown), GetParam().width);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ShortenedPathTest,
    testing::Values(
        ShortenedCase{"fits_whole", "/home/kvx/update.kvx", 191, "/home/kvx/update.kvx"},
        ShortenedCase{"folder_shortened_in_its_middle", "/home/serwis/aktualizacje/wydane/2026/grudzien/kvx-0.13.kvx",
                      191, "/home/serwi…6/grudzien/kvx-0.13.kvx"},
        ShortenedCase{"no_room_for_the_folder", "/home/serwis/aktualizacje/kvx-wyswietlacz-wersja-0.13-poprawka.kvx",
                      191, "…/kvx-wyswietlacz-wersja-0.13-poprawka.kvx"},
        ShortenedCase{"a_name_alone_is_left_whole", "kvx-wyswietlacz-wersja-0.13-poprawka-druga-grudzien.kvx", 100,
                      "kvx-wyswietlacz-wersja-0.13-poprawka-druga-grudzien.kvx"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedFileCase {
  const char* name;
  Bytes file;
  QStringList boxes;
};

class RefusedFileTest : public FirmwareDialogTest, public testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedFileTest, LeavesStartDisabledAndShowsOnlyItsBoxes) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, WriteFile("good.kvx", FromHex("6B 76 78 12 77")));
  ASSERT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());

  Choose(dialog, WriteFile("refused.kvx", GetParam().file));
  EXPECT_EQ(Events(), GetParam().boxes);
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    testing::Values(
        RefusedFileCase{"EmptyFileRefusedBySize",
                        {},
                        {"error: Nieprawidłowy rozmiar pliku\nPlik ma 0 B; dozwolony rozmiar to od 5 do 65535 B."}},
        RefusedFileCase{"FourBytesRefusedBySize",
                        FromHex("6B 76 78 65"),
                        {"error: Nieprawidłowy rozmiar pliku\nPlik ma 4 B; dozwolony rozmiar to od 5 do 65535 B."}},
        RefusedFileCase{"SeventyThousandBytesRefusedBySize",
                        FirmwareFileOfSize(70000),
                        {"error: Nieprawidłowy rozmiar pliku\nPlik ma 70000 B; dozwolony rozmiar to od 5 do 65535 B."}},
        RefusedFileCase{
            "WrongCheckByteBeepsOnce", FromHex("6B 76 78 12 78"), {"beep", "error: Bląd CRC pliku konfiguracji"}}),
    [](const testing::TestParamInfo<RefusedFileCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareDialogTest, FileThatCannotBeOpenedGoesToTheFailureHandlerAndChangesNothingElse) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, WriteFile("good.kvx", FromHex("6B 76 78 12 77")));
  const QString missing = dir.filePath("missing.kvx");

  Choose(dialog, missing);
  EXPECT_EQ(Events(), QStringList{"error: No such file or directory."});
  // The label names the file that Start sends: the one chosen before.
  EXPECT_EQ(FileNamed(dialog), dir.filePath("good.kvx"));
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(FirstBlockOfStart(dialog), kFiveByteFileBlock);
}

TEST_F(FirmwareDialogTest, FileThatCannotBeOpenedInAFreshDialogLeavesNoNameAndNoStart) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, dir.filePath("missing.kvx"));
  EXPECT_EQ(Events(), QStringList{"error: No such file or directory."});
  EXPECT_EQ(FileNamed(dialog), "LabelNazwaPliku");
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
}

// A kernel file reports a size of a page and holds fewer bytes: its read
// ends part-way, as a file cut short under the tool does.
TEST_F(FirmwareDialogTest, FileWhoseReadEndsPartWayIsReportedAsOneThatCannotBeOpened) {
  const QString short_file = "/sys/devices/system/cpu/online";
  QFile probe(short_file);
  if (!probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= probe.size()) {
    GTEST_SKIP() << qPrintable(short_file) << " does not read shorter than its size here";
  }
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  const QString good = WriteFile("good.kvx", FromHex("6B 76 78 12 77"));
  Choose(dialog, good);

  Choose(dialog, short_file);
  EXPECT_EQ(Events(), QStringList{"error: Read beyond end of file."});
  EXPECT_EQ(FileNamed(dialog), good);
  EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  EXPECT_EQ(FirstBlockOfStart(dialog), kFiveByteFileBlock);
}

// The update takes the line for itself: a reading ticked again while the
// dialog is open stops when Start is clicked.
TEST_F(FirmwareDialogTest, StartStopsTheAutomaticReading) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  autoReadBox->setChecked(true);
  ASSERT_TRUE(main->model().AutoReading());
  RunUpdate(dialog);
  EXPECT_FALSE(autoReadBox->isChecked());
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kDone}));
  EXPECT_EQ(Written().front(), kResetRequest);
}

// "Zmiana Firmware" stops the reading as the dialog opens: while the file is
// chosen the box is unticked and no read reaches the line.
TEST_F(FirmwareDialogTest, OpeningTheDialogStopsTheAutomaticReading) {
  Click(autoReadBox);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.written.isEmpty(); }, kWaitMs));
  AnswerLast();
  std::optional<bool> ticked_while_open;
  qsizetype written_while_open = -1;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    FirmwareDialog* shown = ShownDialog<FirmwareDialog>(*main);
    if (shown == nullptr) return;
    poll.stop();
    ticked_while_open = autoReadBox->isChecked();
    port.written.clear();
    // Several periods of the reading, and the time of one answer.
    QTest::qWait(static_cast<int>((timings.auto_read_period * 4 + timings.answer_time).count()));
    written_while_open = port.written.size();
    shown->close();
  });
  poll.start(0);
  Click(firmwareButton);
  EXPECT_EQ(ticked_while_open, std::optional<bool>(false));
  EXPECT_EQ(written_while_open, 0);
  EXPECT_FALSE(autoReadBox->isChecked());
}

TEST_F(FirmwareDialogTest, FiveByteFileIsSentAsOneBlockThenTheEndFrameThenDisconnects) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));

  RunUpdate(dialog);

  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, kFiveByteFileBlock, kEndFrame}));
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kDone}));
  EXPECT_EQ(gauge, (QList<int>{20, 100}));
  EXPECT_EQ(DetailsSeen(), (QStringList{"Blok 0/1 · — B/s · — · powt. 0", "Blok 1/1 · N B/s · m:ss · powt. 0"}));
  ExpectDisconnected();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(PortClosesAfterStop());
  EXPECT_EQ(Written().size(), 3u);
}

TEST_F(FirmwareDialogTest, ThreeBlocksWithALostAndALateAcknowledgement) {
  const Bytes payload = PayloadOf(257);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));

  // The first block's answer is lost; the second's comes after its timeout,
  // just before the answer to its copy.
  RunUpdate(dialog, [](int frame) {
    if (frame == 1) return Answer::kNever;
    if (frame == 3) return Answer::kAfterItsCopy;
    return Answer::kAtOnce;
  });

  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(0, payload, 0),
                                                 BlockFrame(1, payload, 128), BlockFrame(1, payload, 128),
                                                 BlockFrame(2, payload, 256), kEndFrame}));
  EXPECT_EQ(gauge, (QList<int>{49, 98, 100}));
  EXPECT_EQ(DetailsSeen(), (QStringList{"Blok 0/3 · — B/s · — · powt. 0", "Blok 0/3 · — B/s · — · powt. 1",
                                        "Blok 1/3 · N B/s · m:ss · powt. 1", "Blok 1/3 · N B/s · m:ss · powt. 2",
                                        "Blok 2/3 · N B/s · m:ss · powt. 2", "Blok 3/3 · N B/s · m:ss · powt. 2"}));
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kDone}));
  ExpectDisconnected();
}

// The traffic view keeps the line's order: each block's "!" is shown before
// the block that it lets out.
TEST_F(FirmwareDialogTest, TheTrafficViewShowsEachAcknowledgementBeforeTheNextBlock) {
  Click(trafficViewBox);
  const Bytes payload = PayloadOf(3 * 128 - 10);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));

  RunUpdate(dialog);

  // Each line cut to its kind and first four bytes.
  std::vector<std::string> shown;
  for (const QString& line : trafficView->toPlainText().split(QLatin1Char('\n'))) {
    shown.push_back(line.section(QLatin1Char(','), 0, 3).toStdString());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"TX: 01,10,00,64", "TX: 4D,65,81,00", "RX: 21,", "TX: 4D,65,81,01",
                                             "RX: 21,", "TX: 4D,65,81,02", "RX: 21,", "TX: 4D,66,01,4B"}));
}

// One "!" lost on the line: the block goes out once more, its copy is
// answered, and the update goes on with every block in order.
struct LostAcknowledgementCase {
  const char* name;
  int lost;  // the data block (from 1) whose "!" is lost
};

class LostAcknowledgementTest : public FirmwareDialogTest,
                                public testing::WithParamInterface<LostAcknowledgementCase> {};

TEST_P(LostAcknowledgementTest, IsMadeGoodByAResendAndTheUpdateSucceeds) {
  const Bytes payload = PayloadOf(3 * 128 - 10);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));
  const int lost = GetParam().lost;

  RunUpdate(dialog, [lost](int frame) { return frame == lost ? Answer::kNever : Answer::kAtOnce; });

  std::vector<std::string> expected = BlockFrames(payload);
  expected.insert(expected.begin() + lost - 1, expected.at(static_cast<size_t>(lost - 1)));
  expected.insert(expected.begin(), kResetRequest);
  expected.push_back(kEndFrame);
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kDone}));
  EXPECT_EQ(gauge, (QList<int>{33, 67, 98, 100}));
  EXPECT_EQ(DetailsSeen().back(), "Blok 3/3 · N B/s · m:ss · powt. 1");
  ExpectDisconnected();
  EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Blocks, LostAcknowledgementTest,
                         testing::Values(LostAcknowledgementCase{"OfTheFirstBlock", 1},
                                         LostAcknowledgementCase{"OfAMiddleBlock", 2},
                                         LostAcknowledgementCase{"OfTheLastBlock", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FirmwareDialogTest, SilentUnitFailsAfterFiveResendsAndStillDisconnects) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));

  RunUpdate(dialog, [](int) { return Answer::kNever; });

  std::vector<std::string> expected{kResetRequest};
  expected.insert(expected.end(), 1 + BootTransfer::kResendsPerBlock, kFiveByteFileBlock);
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, "beep", NoAnswerBox(1, 1)}));
  EXPECT_EQ(gauge, QList<int>{20});
  QStringList resends;
  for (int n = 0; n <= BootTransfer::kResendsPerBlock; ++n) {
    resends << QStringLiteral("Blok 0/1 · — B/s · — · powt. %1").arg(n);
  }
  EXPECT_EQ(DetailsSeen(), resends);
  ExpectDisconnected();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FirmwareDialogTest, ControlsAndClosingAreLockedDuringTheTransfer) {
  const Bytes payload = PayloadOf(2 * 128);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));
  desktop.file_filter.clear();
  desktop.chosen_file = WriteFile("other.kvx", FromHex("6B 76 78 12 77"));
  int checks = 0;
  // Until the update lets the line go, at every turn of the loop.
  watch = [&] {
    if (!dialog.isVisible()) return;
    ++checks;
    EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
  };
  // At each frame: every way out and every button is tried; each way out
  // says why it is refused.
  qsizetype tried_at = 0;
  QStringList told;
  const Script script = [&](int frame) {
    if (port.written.size() > tried_at) {
      tried_at = port.written.size();
      dialog.close();
      QTest::keyClick(&dialog, Qt::Key_Escape);
      dialog.reject();
      told << kStillRunning << kStillRunning << kStillRunning;
      Click(Find<QPushButton>(dialog, "startButton"));
      Click(Find<QPushButton>(dialog, "fileButton"));
      EXPECT_TRUE(dialog.isVisible());
    }
    // The first block once unanswered, so that a resend is locked too.
    return frame == 1 ? Answer::kNever : Answer::kAtOnce;
  };

  RunUpdate(dialog, script);

  EXPECT_GT(checks, 0);
  // No second transfer nested in the first, and no file asked for.
  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(0, payload, 0),
                                                 BlockFrame(1, payload, 128), kEndFrame}));
  EXPECT_TRUE(desktop.file_filter.isEmpty());
  EXPECT_EQ(Events(), QStringList({"beep", kWarning}) << told << kDone);
  EXPECT_FALSE(dialog.isVisible());
}

// The pauses are timers in the event loop: the dialog is painted, stays
// locked and cannot be closed, the window's status stays as it was, and
// nothing goes out on the line.
TEST_F(FirmwareDialogTest, DialogStaysPaintedAndLockedDuringThePauses) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  PaintCounter dialog_paints;
  PaintCounter window_paints;
  dialog.installEventFilter(&dialog_paints);
  main->installEventFilter(&window_paints);
  const QString status = statusBox->text();
  const QColor status_color = ColorOf(statusBox, ColorRole::kBox);
  ASSERT_EQ(status, QStringLiteral("POŁĄCZONY"));
  watch = [&] {
    if (!dialog.isVisible()) return;
    EXPECT_EQ(statusBox->text(), status);
    EXPECT_EQ(ColorOf(statusBox, ColorRole::kBox), status_color);
  };
  QStringList pauses_checked;
  const auto check_pause = [&](const QString& pause) {
    SCOPED_TRACE(pause.toStdString());
    pauses_checked << pause;
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
    dialog.reject();
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    const int dialog_before = dialog_paints.paints;
    const int window_before = window_paints.paints;
    dialog.update();
    main->update();
    EXPECT_TRUE(SpinUntil([&] { return dialog_paints.paints > dialog_before && window_paints.paints > window_before; }))
        << "not painted";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(statusBox->text(), status);
  };

  port.written.clear();
  Click(Find<QPushButton>(dialog, "startButton"));
  ASSERT_EQ(port.written.size(), 1);
  check_pause("after the restart request");
  ASSERT_TRUE(SpinUntilWritten(2));
  port.Receive("!");
  check_pause("after the last block");
  ASSERT_TRUE(SpinUntilWritten(3));
  check_pause("after the end frame");
  EXPECT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));

  EXPECT_EQ(pauses_checked.size(), 3);
  // Nothing but the update's own frames, Modbus requests included.
  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, kFiveByteFileBlock, kEndFrame}));
  // Two ways out refused at each pause, the last one's after the done box.
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kStillRunning, kStillRunning, kStillRunning, kStillRunning, kDone,
                                   kStillRunning, kStillRunning}));
  ExpectDisconnected();
}

// The unit restarts at the request and sends no echo: that is no silence.
TEST_F(FirmwareDialogTest, RestartWithoutAnEchoNeverShowsTheUnitSilent) {
  const Bytes payload = PayloadOf(3 * 128);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));
  QStringList statuses;
  QObject context;  // gone before statuses
  QObject::connect(statusBox, &QLineEdit::textChanged, &context, [&](const QString& text) { statuses << text; });
  // Frames written when the status was looked at, and when it was orange.
  std::set<qsizetype> checked_at;
  std::set<qsizetype> silent_at;
  watch = [&] {
    checked_at.insert(port.written.size());
    if (statusBox->text() == kSilence || ColorOf(statusBox, ColorRole::kBox) == kSilentColor) {
      silent_at.insert(port.written.size());
    }
  };

  // The second block's "!" lost: a resend while the restart went unanswered.
  RunUpdate(dialog, [](int frame) { return frame == 2 ? Answer::kNever : Answer::kAtOnce; });

  // The restart pause, each block's wait, the resend's, the end pause and
  // the release pause.
  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(1, payload, 128),
                                                 BlockFrame(1, payload, 128), BlockFrame(2, payload, 256), kEndFrame}));
  EXPECT_EQ(checked_at, (std::set<qsizetype>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(silent_at.empty()) << "orange after " << silent_at.size() << " frame counts, first "
                                 << (silent_at.empty() ? 0 : *silent_at.begin());
  EXPECT_EQ(Events(), (QStringList{"beep", kWarning, kDone}));
  EXPECT_FALSE(statuses.contains(kSilence)) << statuses.join(" | ").toStdString();
  EXPECT_NE(ColorOf(statusBox, ColorRole::kBox), kSilentColor);
  ExpectDisconnected();
  // Still not after the port has closed.
  EXPECT_TRUE(PortClosesAfterStop());
  EXPECT_FALSE(statuses.contains(kSilence)) << statuses.join(" | ").toStdString();
}

// The port refuses a write: reported once. Refused at Start, the update never
// began and the dialog stays usable; refused later, the update ends as after
// a failure, the dialog closing itself and the window disconnected.
struct WriteFailureCase {
  const char* name;
  bool at_start;  // the port is gone before Start, else after the restart request
  std::vector<std::string> frames;
};

class WriteFailureTest : public FirmwareDialogTest, public testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailureTest, IsReportedOnceAndEndsTheTransfer) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  port.written.clear();
  if (GetParam().at_start) port.Close();

  Click(Find<QPushButton>(dialog, "startButton"));
  // The adapter goes during the pause after the restart request.
  if (!GetParam().at_start) port.Close();
  EXPECT_TRUE(PlayUnit(AlwaysAtOnce,
                       [&] { return !dialog.isVisible() || Find<QPushButton>(dialog, "fileButton")->isEnabled(); }));

  EXPECT_EQ(Written(), GetParam().frames);
  const QString refusal = QStringLiteral("Unable to write to com port: the port is closed");
  if (GetParam().at_start) {
    EXPECT_EQ(Events(), (QStringList{"beep", kWarning, "error: " + refusal + "."}));
  } else {
    // Told once the dialog has closed, in the update's one box.
    EXPECT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(Events(), (QStringList{"beep", kWarning, "beep", LineLostBox(0, 1, refusal)}));
  }
  if (GetParam().at_start) {
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
    dialog.close();
  } else {
    EXPECT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(Find<QLabel>(dialog, "progressLabel")->text(), QStringLiteral("Nieudana: utracono połączenie"));
    ExpectDisconnected();
  }
  EXPECT_FALSE(dialog.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Writes, WriteFailureTest,
                         testing::Values(WriteFailureCase{"OfTheRestartRequest", true, {}},
                                         WriteFailureCase{"OfTheFirstBlock", false, {kResetRequest}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The adapter is pulled during the update: the loss is reported once, and
// nothing more is written, even while a box is up (as a modal box lets the
// update's timers run). Before the end frame the update fails: the dialog
// says so, offers no Start on the closed port, and closes when the last
// pause is up, and then one box tells the failure, the loss with it. After
// the end frame the update is done and the window reports the loss after
// it. Either way the window is disconnected.
struct LostLineCase {
  const char* name;
  // Frames written (of a two-block update) when the line goes, and the data
  // blocks answered before.
  qsizetype lost_after_frames;
  int blocks_answered;
  // Lost inside the write of the last of those frames, as a driver's error
  // may come while it writes, or at once after it, else once it is out and
  // waited on.
  enum class When { kWaitedOn, kInTheWrite, kJustAfterTheWrite } when = When::kWaitedOn;
  bool done = false;  // the end frame went out before
};

class LostLineTest : public FirmwareDialogTest, public testing::WithParamInterface<LostLineCase> {};

TEST_P(LostLineTest, IsReportedOnceAndTheUpdateEndsAsAfterAFailure) {
  const Bytes payload = PayloadOf(2 * 128);
  FirmwareDialog& dialog = OpenWith(FirmwareFileOf(payload));
  const LostLineCase& c = GetParam();
  const std::vector<std::string> all{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(0, payload, 0),
                                     BlockFrame(1, payload, 128), kEndFrame};
  // The frames of this case: a resend of block 0 only when it is lost then.
  std::vector<std::string> expected{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(1, payload, 128), kEndFrame};
  if (c.name == std::string("DuringAResend")) expected = {all.begin(), all.begin() + 3};
  expected.resize(static_cast<size_t>(c.lost_after_frames));
  const QString loss = QStringLiteral("Connection lost on com port COM1");
  const auto lose = [&] { port.LoseLine(loss); };
  // The technician reads each box for longer than any pause of the update.
  const int reading_ms =
      static_cast<int>(2 * (timings.end_pause + timings.release_pause + timings.block_ack_timeout).count());
  desktop.on_box = [&] {
    if (desktop.events.last().startsWith("error")) QTest::qWait(reading_ms);
  };
  if (c.when != LostLineCase::When::kWaitedOn) {
    port.on_write = [&](const QByteArray&) {
      if (port.written.size() != c.lost_after_frames) return;
      if (c.when == LostLineCase::When::kInTheWrite) {
        lose();
      } else {
        QTimer::singleShot(0, lose);
      }
    };
  }
  port.written.clear();

  Click(Find<QPushButton>(dialog, "startButton"));
  EXPECT_TRUE(PlayUnit([&](int frame) { return frame <= c.blocks_answered ? Answer::kAtOnce : Answer::kNever; },
                       [&] { return port.written.size() >= c.lost_after_frames; }));
  if (c.when == LostLineCase::When::kWaitedOn) lose();
  EXPECT_TRUE(SpinUntil([&] { return !dialog.isVisible(); }));
  port.on_write = nullptr;

  EXPECT_EQ(Written(), expected);
  // Failed, the update tells the loss in its one box once the dialog has
  // closed; done, the loss is the window's to report.
  QStringList events{"beep", kWarning};
  if (c.done) {
    events << kDone << "error: " + loss + ".";
  } else {
    events << "beep" << LineLostBox(c.blocks_answered, 2, loss);
  }
  EXPECT_EQ(Events(), events) << Events().join(" | ").toStdString();
  ExpectDisconnected();
  EXPECT_FALSE(port.Connected());
  if (!c.done) {
    EXPECT_EQ(Find<QLabel>(dialog, "progressLabel")->text(), QStringLiteral("Nieudana: utracono połączenie"));
  }
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LostLineTest,
    testing::Values(LostLineCase{"DuringTheRestartPause", 1, 0}, LostLineCase{"WhileABlockWaitsForItsAnswer", 2, 0},
                    LostLineCase{"WhileABlockIsWritten", 3, 1, LostLineCase::When::kInTheWrite},
                    LostLineCase{"DuringAResend", 3, 0}, LostLineCase{"DuringTheEndPause", 3, 2},
                    LostLineCase{"JustAfterTheEndFrame", 4, 2, LostLineCase::When::kJustAfterTheWrite, true},
                    LostLineCase{"DuringTheReleasePause", 4, 2, LostLineCase::When::kWaitedOn, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Lost while the dialog waits for Start: Start is no longer offered.
TEST_F(FirmwareDialogTest, LineLostBeforeStartTakesStartAway) {
  FirmwareDialog& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  ASSERT_TRUE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  port.LoseLine(QStringLiteral("Connection lost on com port COM1"));
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  EXPECT_TRUE(Find<QPushButton>(dialog, "fileButton")->isEnabled());
}

// A good file chosen once the line is gone: Start is still not offered, so
// that no warning and no failed write follow a press of it.
TEST_F(FirmwareDialogTest, FileChosenOnALostLineLeavesStartDisabled) {
  FirmwareDialog dialog(*main, chosen, main.get());
  dialog.show();
  port.LoseLine(QStringLiteral("Connection lost on com port COM1"));
  desktop.events.clear();
  Choose(dialog, WriteFile("good.kvx", FromHex("6B 76 78 12 77")));
  EXPECT_EQ(FileNamed(dialog), dir.filePath("good.kvx"));
  EXPECT_FALSE(Find<QPushButton>(dialog, "startButton")->isEnabled());
  Click(Find<QPushButton>(dialog, "startButton"));
  EXPECT_TRUE(Events().isEmpty());
  EXPECT_TRUE(port.written.isEmpty());
}

TEST_F(FirmwareDialogTest, EachOpeningIsAFreshDialogWhileTheFileStaysWithTheWindow) {
  QList<QPointer<FirmwareDialog>> opened;
  QList<bool> start_enabled;
  // Acts on the dialog once its modal showing runs (its creation processes
  // events too, so a plain single shot could fire before it is shown).
  const auto open_and_choose = [&](const QString& path) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      FirmwareDialog* dialog = ShownDialog<FirmwareDialog>(*main);
      if (dialog == nullptr) return;
      poll.stop();
      opened << dialog;
      start_enabled << Find<QPushButton>(*dialog, "startButton")->isEnabled();
      if (!path.isEmpty()) Choose(*dialog, path);
      dialog->close();
    });
    poll.start(0);
    Click(firmwareButton);
  };

  open_and_choose(WriteFile("one.kvx", FromHex("6B 76 78 12 77")));
  open_and_choose(QString());

  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[0].isNull());
  EXPECT_TRUE(opened[1].isNull());
  EXPECT_EQ(start_enabled, (QList<bool>{false, false}));
  ExpectConnected();
}

}  // namespace
}  // namespace kvx
