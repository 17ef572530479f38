// The firmware dialog: choosing and checking a file, and the transfer with
// its boxes, frames, gauge, line of details and locked controls, against the
// fake port.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "firmware/chosen_firmware.h"
#include "firmware/firmware_dialog.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/shown_dialog.h"
#include "tests/window/window_fixture.h"
#include "ui_firmware_dialog.h"

namespace kvx {
namespace {

const char* const kResetRequest = "01 10 00 64 00 01 02 00 01 6F B4";
const char* const kEndFrame = "4D 66 01 4B FF";
const QString kWarning = QStringLiteral("warning: NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA");
const QString kDone = QStringLiteral("information: Aktualizacja zakonczona");
const QString kNoAnswer = QStringLiteral("error: Brak odpowiedzi z KVX, aktualizacja nieudana");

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

// A line of the transfer's details with the figures that depend on the clock
// replaced, once their format is checked: "N B/s" for a speed, "m:ss" for a
// time left that is not "0:00".
QString WithoutClockFigures(QString line) {
  line.replace(QRegularExpression(QStringLiteral("\\d+ B/s")), QStringLiteral("N B/s"));
  line.replace(QRegularExpression(QStringLiteral("· (?!0:00 )\\d+:[0-5]\\d ·")), QStringLiteral("· m:ss ·"));
  return line;
}

// The unit on the line, living on the main window's ticks: every data block
// written is answered with "!" at the next tick, with the tick on which its
// timeout runs out (the tenth after it), or never, as the script says for the
// nth (from 1).
class TickUnit {
 public:
  enum class Answer { kNextTick, kWithTheTimeout, kNever };

  TickUnit(TMain& main, FakeComPort& port) : port_(port), seen_(port.written.size()) {
    QObject::connect(&main.timer(), &QTimer::timeout, &context_, [this] { OnTick(); });
  }

  std::function<Answer(int)> script = [](int) { return Answer::kNextTick; };

 private:
  void OnTick() {
    ++ticks_since_frame_;
    for (; seen_ < port_.written.size(); ++seen_) {
      if (port_.written[seen_].startsWith("\x4D\x65")) {
        pending_ = script(++data_frames_);
        ticks_since_frame_ = 1;
      }
    }
    if (pending_ == Answer::kNextTick ||
        (pending_ == Answer::kWithTheTimeout && ticks_since_frame_ == BootTransfer::kAckTimeoutTicks)) {
      pending_ = Answer::kNever;
      port_.Receive("!");
    }
  }

  FakeComPort& port_;
  qsizetype seen_;
  int data_frames_ = 0;
  int ticks_since_frame_ = 0;
  Answer pending_ = Answer::kNever;
  QObject context_;
};

class FirmwareDialogTest : public WindowTest {
 protected:
  QTemporaryDir dir;

  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    Start();
    // Faster ticks only shorten the waits; every count stays the same.
    main->timer().setInterval(1);
    Connect();
  }

  QString WriteFile(const QString& name, const Bytes& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }

  // Where the dialogs keep the file chosen, as the window does between them.
  ChosenFirmware chosen;

  // Start pressed with a unit answering every block: the frames it sends.
  std::vector<std::string> FramesOfStart(TFboot& dialog) {
    if (!unit) unit.emplace(*main, port);
    port.written.clear();
    Click(dialog.ui().ButtonStart);
    return Written();
  }

  // A dialog with a file chosen, a unit answering on the ticks, and the
  // gauge's values and the line under it recorded. Every change of the line
  // lasts at least until the next tick, on which the unit answers.
  std::optional<TickUnit> unit;
  std::unique_ptr<TFboot> dialog;
  QList<int> gauge;
  QStringList details;

  TFboot& OpenWith(const Bytes& file) {
    unit.emplace(*main, port);
    dialog = std::make_unique<TFboot>(*main, chosen, main.get());
    dialog->show();
    QObject::connect(dialog->ui().BarBoot, &QProgressBar::valueChanged, [this](int value) { gauge << value; });
    QObject::connect(&main->timer(), &QTimer::timeout, dialog.get(), [this] { NoteDetails(); });
    Choose(*dialog, WriteFile("update.kvx", file));
    return *dialog;
  }

  // The line's texts seen while the transfer ran and the one it ended with,
  // without the clock's figures.
  QStringList DetailsSeen() {
    NoteDetails();
    return details;
  }

  void NoteDetails() {
    const QString line = WithoutClockFigures(dialog->ui().LabelPostep->text());
    if (!line.isEmpty() && (details.isEmpty() || details.back() != line)) details << line;
  }

  void Choose(TFboot& dialog, const QString& path) {
    desktop.chosen_file = path;
    Click(dialog.ui().ButtonPlik);
  }

  QStringList Events() const { return desktop.events; }
};

const QStringList kDisconnectSleeps(10, QStringLiteral("sleep 100"));

TEST_F(FirmwareDialogTest, FileChoiceFollowsTheLastCheck) {
  TFboot dialog(*main, chosen, main.get());
  dialog.show();
  EXPECT_FALSE(dialog.ui().ButtonStart->isEnabled());
  const QString good = WriteFile("good.kvx", FromHex("6B 76 78 12 77"));
  const QString bad = WriteFile("bad.kvx", FromHex("4D 5A 90 00 03"));

  Choose(dialog, good);
  EXPECT_EQ(desktop.file_filter, QStringLiteral("KVX Firmware (*.kvx)"));
  EXPECT_TRUE(dialog.ui().LabelPostep->text().isEmpty());
  EXPECT_EQ(dialog.ui().LabelNazwaPliku->text(), good);
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());
  EXPECT_TRUE(Events().isEmpty());

  Choose(dialog, bad);
  EXPECT_EQ(Events(), (QStringList{"error: Zly format pliku", "beep", "error: Bląd CRC pliku konfiguracji"}));
  EXPECT_FALSE(dialog.ui().ButtonStart->isEnabled());

  Choose(dialog, good);
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());

  // Cancelling keeps the file and the button as they are.
  desktop.events.clear();
  Choose(dialog, QString());
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());
  EXPECT_EQ(dialog.ui().LabelNazwaPliku->text(), good);
  EXPECT_TRUE(Events().isEmpty());
  EXPECT_EQ(FramesOfStart(dialog).at(1), kFiveByteFileBlock);
}

struct RefusedFileCase {
  const char* name;
  Bytes file;
  QStringList boxes;
};

class RefusedFileTest : public FirmwareDialogTest, public testing::WithParamInterface<RefusedFileCase> {};

TEST_P(RefusedFileTest, LeavesStartDisabledAndShowsOnlyItsBoxes) {
  TFboot dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, WriteFile("good.kvx", FromHex("6B 76 78 12 77")));
  ASSERT_TRUE(dialog.ui().ButtonStart->isEnabled());

  Choose(dialog, WriteFile("refused.kvx", GetParam().file));
  EXPECT_EQ(Events(), GetParam().boxes);
  EXPECT_FALSE(dialog.ui().ButtonStart->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFileTest,
    testing::Values(RefusedFileCase{"EmptyFileRefusedBySize", {}, {"error: Nieprawidłowy rozmiar pliku"}},
                    RefusedFileCase{"FourBytesRefusedBySize", FromHex("6B 76 78 65"),
                                    {"error: Nieprawidłowy rozmiar pliku"}},
                    RefusedFileCase{"SeventyThousandBytesRefusedBySize", FirmwareFileOfSize(70000),
                                    {"error: Nieprawidłowy rozmiar pliku"}},
                    RefusedFileCase{"WrongCheckByteBeepsOnce", FromHex("6B 76 78 12 78"),
                                    {"beep", "error: Bląd CRC pliku konfiguracji"}}),
    [](const testing::TestParamInfo<RefusedFileCase>& info) { return std::string(info.param.name); });

TEST_F(FirmwareDialogTest, FileThatCannotBeOpenedGoesToTheFailureHandlerAndChangesNothingElse) {
  TFboot dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, WriteFile("good.kvx", FromHex("6B 76 78 12 77")));
  const QString missing = dir.filePath("missing.kvx");

  Choose(dialog, missing);
  EXPECT_EQ(Events(), QStringList{"error: No such file or directory."});
  // The label names the file that Start sends: the one chosen before.
  EXPECT_EQ(dialog.ui().LabelNazwaPliku->text(), dir.filePath("good.kvx"));
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(FramesOfStart(dialog).at(1), kFiveByteFileBlock);
}

TEST_F(FirmwareDialogTest, FileThatCannotBeOpenedInAFreshDialogLeavesNoNameAndNoStart) {
  TFboot dialog(*main, chosen, main.get());
  dialog.show();
  Choose(dialog, dir.filePath("missing.kvx"));
  EXPECT_EQ(Events(), QStringList{"error: No such file or directory."});
  EXPECT_EQ(dialog.ui().LabelNazwaPliku->text(), "LabelNazwaPliku");
  EXPECT_FALSE(dialog.ui().ButtonStart->isEnabled());
}

// A kernel file reports a size of a page and holds fewer bytes: its read
// ends part-way, as a file cut short under the tool does.
TEST_F(FirmwareDialogTest, FileWhoseReadEndsPartWayIsReportedAsOneThatCannotBeOpened) {
  const QString short_file = "/sys/devices/system/cpu/online";
  QFile probe(short_file);
  if (!probe.open(QIODevice::ReadOnly) || probe.readAll().size() >= probe.size()) {
    GTEST_SKIP() << qPrintable(short_file) << " does not read shorter than its size here";
  }
  TFboot dialog(*main, chosen, main.get());
  dialog.show();
  const QString good = WriteFile("good.kvx", FromHex("6B 76 78 12 77"));
  Choose(dialog, good);

  Choose(dialog, short_file);
  EXPECT_EQ(Events(), QStringList{"error: Read beyond end of file."});
  EXPECT_EQ(dialog.ui().LabelNazwaPliku->text(), good);
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());
  EXPECT_EQ(FramesOfStart(dialog).at(1), kFiveByteFileBlock);
}

TEST_F(FirmwareDialogTest, FiveByteFileIsSentAsOneBlockThenTheEndFrameThenDisconnects) {
  TFboot& dialog = OpenWith(FromHex("6B 76 78 12 77"));

  Click(dialog.ui().ButtonStart);

  std::string block = "4D 65 81 00 12";
  for (int i = 0; i < 127; ++i) block += " FF";
  block += " C6";
  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, block, kEndFrame}));
  EXPECT_EQ(Events(), QStringList({"beep", kWarning, "sleep 1000", "sleep 2000", kDone, "sleep 1000"}) +
                          kDisconnectSleeps);
  EXPECT_EQ(gauge, (QList<int>{20, 100}));
  EXPECT_EQ(DetailsSeen(), (QStringList{"Blok 0/1 · — B/s · — · powt. 0", "Blok 1/1 · N B/s · 0:00 · powt. 0"}));
  ExpectDisconnected();
  EXPECT_FALSE(port.Connected());
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FirmwareDialogTest, ThreeBlocksWithALostAndALateAcknowledgement) {
  const Bytes payload = PayloadOf(257);
  TFboot& dialog = OpenWith(FirmwareFileOf(payload));
  // The first block's answer is lost; the second's comes with its timeout,
  // so that block goes out once more before the answer is taken.
  unit->script = [](int frame) {
    if (frame == 1) return TickUnit::Answer::kNever;
    if (frame == 3) return TickUnit::Answer::kWithTheTimeout;
    return TickUnit::Answer::kNextTick;
  };

  Click(dialog.ui().ButtonStart);

  EXPECT_EQ(Written(), (std::vector<std::string>{kResetRequest, BlockFrame(0, payload, 0), BlockFrame(0, payload, 0),
                                                 BlockFrame(1, payload, 128), BlockFrame(1, payload, 128),
                                                 BlockFrame(2, payload, 256), kEndFrame}));
  EXPECT_EQ(gauge, (QList<int>{49, 98, 100}));
  EXPECT_EQ(DetailsSeen(), (QStringList{"Blok 0/3 · — B/s · — · powt. 0", "Blok 0/3 · — B/s · — · powt. 1",
                                        "Blok 1/3 · N B/s · m:ss · powt. 1", "Blok 1/3 · N B/s · m:ss · powt. 2",
                                        "Blok 2/3 · N B/s · m:ss · powt. 2", "Blok 3/3 · N B/s · 0:00 · powt. 2"}));
  EXPECT_TRUE(Events().contains(kDone));
  ExpectDisconnected();
}

TEST_F(FirmwareDialogTest, SilentUnitFailsAfterFiveResendsAndStillDisconnects) {
  TFboot& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  unit->script = [](int) { return TickUnit::Answer::kNever; };

  Click(dialog.ui().ButtonStart);

  const std::vector<std::string> written = Written();
  ASSERT_EQ(written.size(), 7u);
  for (size_t i = 1; i < 7; ++i) EXPECT_EQ(written[i].substr(0, 14), "4D 65 81 00 12");
  EXPECT_EQ(Events(), QStringList({"beep", kWarning, "sleep 1000", "beep", kNoAnswer, "sleep 1000"}) +
                          kDisconnectSleeps);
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
  TFboot& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  int checks = 0;
  desktop.on_box = [&] {
    if (!desktop.events.contains(kWarning) || desktop.events.contains(kDone)) return;
    ++checks;
    EXPECT_FALSE(dialog.ui().ButtonStart->isEnabled());
    EXPECT_FALSE(dialog.ui().ButtonPlik->isEnabled());
    EXPECT_TRUE(dialog.transferring());
    dialog.close();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
  };

  Click(dialog.ui().ButtonStart);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(port.written.size(), 3);  // no second transfer nested in the first
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FirmwareDialogTest, WriteFailureEndsTheTransferWithTheDialogUsableAgain) {
  TFboot& dialog = OpenWith(FromHex("6B 76 78 12 77"));
  // The adapter goes during the pause after the restart request.
  desktop.on_sleep = [&] {
    if (desktop.events.back() == "sleep 1000") port.Close();
  };

  Click(dialog.ui().ButtonStart);

  EXPECT_EQ(Written(), std::vector<std::string>{kResetRequest});
  const QStringList events = Events();
  ASSERT_GE(events.size(), 4);
  EXPECT_EQ(events.mid(0, 4), (QStringList{"beep", kWarning, "sleep 1000",
                                           "error: Unable to write to com port: the port is closed."}));
  EXPECT_FALSE(events.contains(kDone));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(dialog.transferring());
  EXPECT_TRUE(dialog.ui().ButtonStart->isEnabled());
  EXPECT_TRUE(dialog.ui().ButtonPlik->isEnabled());
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(FirmwareDialogTest, EachOpeningIsAFreshDialogWhileTheFileStaysWithTheWindow) {
  ui().AutoBox->setChecked(true);
  QList<QPointer<TFboot>> opened;
  QList<bool> start_enabled;
  // Acts on the dialog once its modal showing runs (its creation processes
  // events too, so a plain single shot could fire before it is shown).
  const auto open_and_choose = [&](const QString& path) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TFboot* dialog = ShownDialog<TFboot>(*main);
      if (dialog == nullptr) return;
      poll.stop();
      opened << dialog;
      start_enabled << dialog->ui().ButtonStart->isEnabled();
      if (!path.isEmpty()) Choose(*dialog, path);
      dialog->close();
    });
    poll.start(0);
    Click(ui().ButtonFirmware);
  };

  open_and_choose(WriteFile("one.kvx", FromHex("6B 76 78 12 77")));
  EXPECT_FALSE(ui().AutoBox->isChecked());
  open_and_choose(QString());

  ASSERT_EQ(opened.size(), 2);
  EXPECT_TRUE(opened[0].isNull());
  EXPECT_TRUE(opened[1].isNull());
  EXPECT_EQ(start_enabled, (QList<bool>{false, false}));
  ExpectConnected();
}

}  // namespace
}  // namespace kvx
