// The window and its dialogs in Polish and in English: in English every text
// from the translation, nothing left in Polish; in both nothing cut off in the
// layout drawn for Polish, the texts shown at run time included.
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <QXmlStreamReader>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/language.h"
#include "connection/port_list_dialog.h"
#include "firmware/chosen_firmware.h"
#include "firmware/firmware_dialog.h"
#include "panel/address_dialog.h"
#include "panel/inputs_timeline_window.h"
#include "tests/support/caption_fit.h"
#include "tests/support/type_into.h"
#include "tests/window/inputs_menu.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

struct TranslationFile {
  QHash<QString, QString> english;  // Polish source → English, where they differ
  QStringList unfinished;           // sources with no English, or not marked done
};

TranslationFile ReadTranslationFile(const QString& path) {
  TranslationFile file;
  QFile ts(path);
  EXPECT_TRUE(ts.open(QIODevice::ReadOnly)) << path.toStdString();
  QXmlStreamReader xml(&ts);
  QString source;
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    if (xml.name() == QLatin1String("source")) {
      source = xml.readElementText();
    } else if (xml.name() == QLatin1String("translation")) {
      const bool done = !xml.attributes().hasAttribute(QLatin1String("type"));
      const QString english = xml.readElementText();
      if (!done || english.isEmpty()) file.unfinished << source;
      if (english != source) file.english.insert(source, english);
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  return file;
}

// Every text the technician can read in a window: its title, captions,
// combo box items and tool tips.
QStringList VisibleTexts(const QWidget& window) {
  QStringList texts{window.windowTitle(), window.toolTip()};
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible()) continue;
    texts << widget->toolTip();
    if (auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) texts << edit->text();
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
      for (int item = 0; item < combo->count(); ++item) texts << combo->itemText(item);
    }
  }
  texts.removeAll(QString());
  return texts;
}

void ExpectAllCaptionsFit(QWidget& window) {
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->isVisible() && !widget->parentWidget()->inherits("QComboBox")) ExpectCaptionFits(widget);
  }
  for (QComboBox* combo : window.findChildren<QComboBox*>()) {
    if (!combo->isVisible() || !combo->lineEdit()) continue;
    const int chosen = combo->currentIndex();
    for (int item = 0; item < combo->count(); ++item) {
      combo->setCurrentIndex(item);
      ExpectCaptionFits(combo->lineEdit());
    }
    combo->setCurrentIndex(chosen);
  }
}

// A unit that answers every request at once, as it would on the line: the
// version, the mode and the display's number from the test, zeros or the
// echo for the rest; nothing while silent.
class AnsweringUnit {
 public:
  uint8_t version = 255;  // "2.55", the longest there is
  uint8_t mode = 0;
  uint16_t display = 1023;  // the display's largest number
  bool silent = false;

  explicit AnsweringUnit(FakeComPort& port) : port_(port) {
    port_.on_write = [this](const QByteArray& request) {
      if (silent) return;
      QTimer::singleShot(0, &timers_, [this, request] { port_.Receive(AnswerOf(request)); });
    };
  }
  ~AnsweringUnit() { port_.on_write = nullptr; }
  AnsweringUnit(const AnsweringUnit&) = delete;
  AnsweringUnit& operator=(const AnsweringUnit&) = delete;

 private:
  QByteArray AnswerOf(const QByteArray& request) const {
    QByteArray answer = AnswerTo(request);
    if (static_cast<uint8_t>(request.at(1)) != kReadHoldingRegisters) return answer;
    const auto register_address =
        static_cast<uint16_t>(static_cast<uint8_t>(request.at(2)) << 8 | static_cast<uint8_t>(request.at(3)));
    uint16_t first;
    if (register_address == kDeviceRegister) {
      first = static_cast<uint16_t>(version << 8 | mode);
    } else if (register_address == kDisplayRegister) {
      first = display;
    } else {
      return answer;
    }
    Bytes bytes = ToBytes(answer);
    bytes.resize(bytes.size() - 2);
    bytes[3] = static_cast<uint8_t>(first >> 8);
    bytes[4] = static_cast<uint8_t>(first);
    AppendCrc(bytes);
    return ToQByteArray(bytes);
  }

  FakeComPort& port_;
  QObject timers_;  // answers not yet given go with the unit
};

// The window in each of its languages: in English every text comes from the
// translation, nothing is left in Polish; in both, nothing is cut off in the
// layout drawn for Polish, also among the texts shown only at run time.
class WindowTextTest : public WindowTest, public testing::WithParamInterface<Language> {
 protected:
  const TranslationFile translations = ReadTranslationFile(QStringLiteral(KVX_ENGLISH_TS));
  QTranslator translator;
  AnsweringUnit unit{port};

  void SetUp() override {
    WindowTest::SetUp();
    if (GetParam() == Language::kEnglish) shared_words.Remove();
    ASSERT_TRUE(InstallLanguage(translator, GetParam()));
  }

  bool English() const { return GetParam() == Language::kEnglish; }

  // A Polish text of the sources as the window shows it.
  static QString Shown(const char* context, const char* polish) { return QCoreApplication::translate(context, polish); }
  static QString Status(const char* polish) { return Shown("kvx::ConnectionBar", polish); }

  void ExpectShown(QWidget& window, const std::string& when) {
    SCOPED_TRACE(window.objectName().toStdString() + ", " + when);
    if (English()) {
      static const QRegularExpression kPolishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
      for (const QString& text : VisibleTexts(window)) {
        EXPECT_FALSE(translations.english.contains(text)) << "left in Polish: " << text.toStdString();
        EXPECT_FALSE(text.contains(kPolishLetter)) << "Polish letters: " << text.toStdString();
      }
    }
    ExpectAllCaptionsFit(window);
  }

  // START, the unit answering.
  void Connect() {
    Click(startButton);
    ASSERT_EQ(statusBox->text(), Status("POŁĄCZONY"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  }

  // The unit stops answering; a read finds it out.
  void FallSilent() {
    unit.silent = true;
    Click(readDisplayButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() != Status("POŁĄCZONY"); }, kWaitMs));
  }

  // A click on "Odczytaj" (mode), answered; the firmware label then shows the
  // unit's version.
  void ReadDevice() {
    Click(readModeButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  }
};

// Qt's own menus and dialogs speak the window's language too.
TEST_P(WindowTextTest, QtsOwnMenusAreInTheWindowsLanguage) {
  Start();
  const std::unique_ptr<QMenu> menu(trafficView->createStandardContextMenu());
  QStringList texts;
  // Without the shortcut shown after a tab.
  for (const QAction* action : menu->actions()) texts << action->text().section(QLatin1Char('\t'), 0, 0);
  EXPECT_TRUE(texts.contains(English() ? "&Copy" : "S&kopiuj")) << texts.join(" | ").toStdString();
  EXPECT_TRUE(texts.contains(English() ? "Select All" : "Zaznacz wszystko")) << texts.join(" | ").toStdString();
}

TEST_P(WindowTextTest, EveryWindowIsInItsLanguageAndEveryTextFits) {
  if (English()) {
    EXPECT_TRUE(translations.unfinished.isEmpty()) << translations.unfinished.join(", ").toStdString();
  }
  Start();
  EXPECT_EQ(statusBox->text(), English() ? "OFFLINE" : "ROZŁĄCZONY");
  ExpectShown(*main, "at the start");

  Click(portListButton);
  auto* port_list = main->findChild<PortListDialog*>();
  ASSERT_NE(port_list, nullptr);
  ExpectShown(*port_list, "listing the ports");
  port_list->close();

  ChosenFirmware chosen;
  FirmwareDialog firmware(*main, chosen, main.get());
  firmware.show();
  ExpectShown(firmware, "before a transfer");
  // The line under the gauge, through the form's own text: the updater
  // measures speed and time left on the real clock. The largest file
  // (65,535 bytes) has 513 blocks; 115,200 baud carries 11,520 B/s; a block
  // resent its five times gives 21 B/s, and 51 minutes to go.
  const QString line = FirmwareDialog::tr("Blok %1/%2 · %3 B/s · %4 · powt. %5");
  struct Progress {
    const char* done;
    const char* speed;
    const char* left;
    const char* resends;
  };
  for (const Progress& progress :
       {Progress{"0", "—", "—", "0"}, Progress{"1", "21", "51:06", "5"}, Progress{"512", "21", "0:06", "2560"},
        Progress{"512", "11520", "0:01", "0"}, Progress{"513", "11520", "0:00", "0"}}) {
    Find<QLabel>(firmware, "progressLabel")
        ->setText(line.arg(QString::fromUtf8(progress.done), QStringLiteral("513"), QString::fromUtf8(progress.speed),
                           QString::fromUtf8(progress.left), QString::fromUtf8(progress.resends)));
    ExpectShown(firmware, Find<QLabel>(firmware, "progressLabel")->text().toStdString());
  }
  // What the line says after a lost line.
  Find<QLabel>(firmware, "progressLabel")->setText(FirmwareDialog::tr("Nieudana: utracono połączenie"));
  ExpectShown(firmware, "the line lost");
  firmware.close();

  ASSERT_TRUE(ChooseFirstInputsEntry(inputsGroup, kWaitMs));
  auto* timeline = main->findChild<InputsTimelineWindow*>();
  ASSERT_NE(timeline, nullptr);
  ExpectShown(*timeline, "the inputs over time");
  timeline->close();

  Connect();
  ExpectShown(*main, "connected");
  for (const uint8_t mode : {0, 1, 2}) {
    unit.mode = mode;
    ReadDevice();
    ASSERT_EQ(modeBox->currentIndex(), mode);
    ExpectShown(*main, "mode " + std::to_string(mode));
  }
  // Every version reads "d.dd"; 8 is the widest digit in many fonts.
  for (const uint8_t version : {188, 255}) {
    unit.version = version;
    ReadDevice();
    ExpectShown(*main, "version " + firmwareVersionLabel->text().toStdString());
  }
  Click(readDisplayButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "1023"; }, kWaitMs));
  ExpectShown(*main, "the display showing 1023");
  // Back to a short number: each later state is checked on its own.
  unit.display = 1;
  Click(readDisplayButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "001"; }, kWaitMs));

  TypeInto(addressBox, "255");
  ExpectShown(*main, "address 255");
  AddressDialog address(*main, main.get());
  address.show();
  ExpectShown(address, "changing address 255");
  TypeInto(Find<QLineEdit>(address, "newAddressBox"), "255");
  ExpectShown(address, "to address 255");
  address.close();
  TypeInto(addressBox, "1");

  // The LED and output panels, and their "Zapis" buttons in each state they
  // can show; every row is checked with the whole window.
  struct ButtonState {
    const char* name;
    std::function<void()> bring;
  };
  const auto click_panels = [](std::initializer_list<QLabel*> panels) {
    for (QLabel* panel : panels) QTest::mouseClick(panel, Qt::LeftButton);
  };
  const std::vector<ButtonState> zapis_button_states = {
      {"LEDs stepped, not written",
       [&] {
         click_panels({ledPanel1, ledPanel2, ledPanel3, ledPanel4});
       }},
      {"LEDs written", [&] { Click(writeLedsButton); }},
      {"outputs switched, not written",
       [&] {
         click_panels({outputPk1Panel, outputPk2Panel, output12vPanel});
       }},
      {"outputs written", [&] { Click(writeOutputsButton); }},
  };
  for (const ButtonState& state : zapis_button_states) {
    state.bring();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
    ExpectShown(*main, state.name);
  }

  Click(trafficViewBox);
  ExpectShown(*main, "with the traffic view");
  FallSilent();
  EXPECT_EQ(statusBox->text(), English() ? "NO ANSWER" : "BRAK ODP.");
  ExpectShown(*main, "the unit silent");

  Click(stopButton);
  EXPECT_EQ(statusBox->text(), English() ? "OFFLINE" : "ROZŁĄCZONY");
  ExpectShown(*main, "disconnected");

  if (!English()) return;
  // The system's failure stays as it is; the hint under it is English.
  // A START within the second after STOP takes the open port back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  port.open_failure = 16;
  desktop.events.clear();
  Click(startButton);
  EXPECT_EQ(Boxes(), QStringList{"error: Unable to open com port (Error: 16)\n"
                                 "Port COM1 is held by another program. Close that program and press START again."});
}

// A text the box is too narrow for is read whole from its tooltip: the
// port's name, and the silent status's long form; no other state has one.
TEST_P(WindowTextTest, TextsShortenedOrCutAreWholeInTheirTooltips) {
  const QString long_port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
  ports.ports = std::vector<PortEntry>{{long_port, long_port}, {"COM3", "\\Device\\Serial1"}};
  Start();
  EXPECT_EQ(portBox->toolTip(), long_port);
  portBox->setFocus();
  QTest::keyClick(portBox, Qt::Key_Down);
  ASSERT_EQ(portBox->currentText(), "COM3");
  EXPECT_EQ(portBox->toolTip(), "COM3");
  EXPECT_EQ(statusBox->toolTip(), "");

  Connect();
  EXPECT_EQ(statusBox->toolTip(), "");
  FallSilent();
  EXPECT_EQ(statusBox->text(), Status("BRAK ODP."));
  // The long form, and on its next line why, in the window's language.
  EXPECT_EQ(statusBox->toolTip(),
            English() ? "NO ANSWER\nnothing came back from address 1 (attempts: 1): check the address, the port, the "
                        "unit's power and the A and B wires"
                      : "BRAK ODPOWIEDZI\nnic nie wróciło z adresu 1 (prób: 1): sprawdź adres, port, zasilanie "
                        "urządzenia i przewody A i B");
  ExpectCaptionFits(statusBox);

  unit.silent = false;
  Click(readDisplayButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == Status("POŁĄCZONY"); }, kWaitMs));
  EXPECT_EQ(statusBox->toolTip(), "");

  FallSilent();
  Click(stopButton);
  EXPECT_EQ(statusBox->text(), Status("ROZŁĄCZONY"));
  EXPECT_EQ(statusBox->toolTip(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTextTest, testing::Values(Language::kPolish, Language::kEnglish),
                         [](const auto& info) {
                           return std::string(info.param == Language::kEnglish ? "English" : "Polish");
                         });

}  // namespace
}  // namespace kvx
