// The window starts from the unit's own display, LEDs, outputs and inputs,
// keeps them
// live through the automatic reading, never overwrites changes not yet
// written, and draws what is no longer current as stale.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTimer>

#include "link/crc16.h"
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

// The unit's answer to a read: its register values, from its address.
QByteArray ReadAnswer(std::initializer_list<uint16_t> values, uint8_t address = 1) {
  Bytes answer = {address, kReadHoldingRegisters, static_cast<uint8_t>(2 * values.size())};
  for (uint16_t value : values) {
    answer.push_back(static_cast<uint8_t>(value >> 8));
    answer.push_back(static_cast<uint8_t>(value & 0xFF));
  }
  AppendCrc(answer);
  return ToQByteArray(answer);
}

// LEDs 1 green, 2 red, 8 red; PK2 and 12 V on; FAB, inputs 1 and 8 active.
constexpr uint16_t kLeds = 0x8009;
constexpr uint16_t kPk2And12V = 0x0006;
constexpr uint16_t kFabAnd1And8 = 0x0181;

class UnitStateTest : public WindowTest {
 public:
  std::vector<QLabel*> Leds() {
    return {ledPanel1, ledPanel2, ledPanel3, ledPanel4, ledPanel5, ledPanel6, ledPanel7, ledPanel8};
  }
  std::vector<QLabel*> Outputs() { return {outputPk1Panel, outputPk2Panel, output12vPanel}; }
  std::vector<QLabel*> Inputs() {
    return {fabInputPanel, inputPanel1, inputPanel2, inputPanel3, inputPanel4,
            inputPanel5,   inputPanel6, inputPanel7, inputPanel8};
  }

 protected:
  // START, the version and then the display, LEDs, outputs and inputs
  // answered.
  void ConnectWithState(uint16_t display, uint16_t leds, uint16_t outputs, uint16_t inputs) {
    Click(startButton);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !port.written.isEmpty() && IsVersionRead(port.written.back()); }, kWaitMs));
    port.Receive(VersionAnswerTo(port.written.back()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsStartRead(port.written.back()); }, kWaitMs));
    port.Receive(ReadAnswer({display, leds, outputs, inputs}));
    port.written.clear();
  }

  // "Odkurzacz"'s read: five registers from the display, the LEDs, outputs
  // and inputs among them, read along with it and not on purpose.
  void VacuumReadAnswered(uint16_t leds, uint16_t outputs, uint16_t inputs) {
    Click(readVacuumButton);
    ASSERT_TRUE(WaitForWritten(1));
    ASSERT_EQ(Written().back(), "01 03 00 01 00 05 D4 09");
    port.Receive(ReadAnswer({0x0123, leds, outputs, inputs, 0}));
    port.written.clear();
  }
};

TEST_F(UnitStateTest, StartShowsTheUnitsDisplayLedsOutputsAndInputsAndAWriteKeepsWhatWasOn) {
  Start();
  // Before the first reading the inputs show neither state.
  for (QLabel* panel : Inputs()) {
    EXPECT_NE(ColorOf(panel, ColorRole::kPanel), kOnColor);
    EXPECT_NE(ColorOf(panel, ColorRole::kPanel), kOffColor);
  }
  EXPECT_EQ(displayNumberBox->text(), "");
  ConnectWithState(0x0096, kLeds, kPk2And12V, kFabAnd1And8);
  EXPECT_EQ(displayNumberBox->text(), "150");
  EXPECT_EQ(Colours(Leds()), "LRGGGGGR");
  EXPECT_EQ(Colours(Outputs()), "LRR");
  EXPECT_EQ(Colours(Inputs()), "RRLLLLLLR");
  EXPECT_EQ(writeOutputsButton->text(), "Zapis");

  QTest::mouseClick(outputPk1Panel, Qt::LeftButton);
  Click(writeOutputsButton);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 03 00 01 02 00 07 E7 A1"});
  AnswerLast();
  QTest::mouseClick(ledPanel3, Qt::LeftButton);
  Click(writeLedsButton);
  // LED 3 green added to what the unit had.
  EXPECT_EQ(Written().back(), "01 10 00 02 00 01 02 80 19 07 B8");
}

TEST_F(UnitStateTest, AutomaticReadingKeepsLedsOutputsAndInputsLive) {
  Start();
  ConnectWithState(0, 0, 0, 0);
  autoReadBox->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.written.isEmpty(); }, kWaitMs));
  ASSERT_EQ(Written().back(), "01 03 00 01 00 07 55 C8");
  port.Receive(ReadAnswer({0x007B, kLeds, kPk2And12V, kFabAnd1And8, 0, 0, 0}));
  EXPECT_EQ(displayNumberBox->text(), "123");
  EXPECT_EQ(Colours(Leds()), "LRGGGGGR");
  EXPECT_EQ(Colours(Outputs()), "LRR");
  EXPECT_EQ(Colours(Inputs()), "RRLLLLLLR");
  EXPECT_TRUE(autoReadBox->isChecked());
}

struct GroupCase {
  const char* name;
  QLabel* (*first)(MainWindowWidgets&);
  QLabel* (*second)(MainWindowWidgets&);
  QPushButton* (*write)(MainWindowWidgets&);
  std::vector<QLabel*> (UnitStateTest::*panels)();
  const char* first_clicked;  // the colours with the first panel clicked
  const char* write_first;    // the write with the first panel clicked
  const char* write_both;     // and with the second as well
};

class UnwrittenTest : public UnitStateTest, public testing::WithParamInterface<GroupCase> {};

TEST_P(UnwrittenTest, ChangesAreKeptAndMarkedUntilTheUnitEchoesTheirWrite) {
  const GroupCase& c = GetParam();
  Start();
  ConnectWithState(0, 0, 0, 0);
  QPushButton* write = c.write(widgets());
  const QString write_text = write->text();
  QTest::mouseClick(c.first(widgets()), Qt::LeftButton);
  EXPECT_EQ(write->text(), write_text + " *");
  EXPECT_FALSE(write->toolTip().isEmpty());

  // A read that brings the group along does not undo the click.
  VacuumReadAnswered(0, 0, 0);
  EXPECT_EQ(Colours((this->*c.panels)()), c.first_clicked);
  EXPECT_EQ(write->text(), write_text + " *");

  // A change made while the write is on its way stays unwritten.
  Click(write);
  EXPECT_EQ(Written(), std::vector<std::string>{c.write_first});
  QTest::mouseClick(c.second(widgets()), Qt::LeftButton);
  AnswerLast();
  EXPECT_EQ(write->text(), write_text + " *");

  Click(write);
  EXPECT_EQ(Written().back(), c.write_both);
  AnswerLast();
  EXPECT_EQ(write->text(), write_text);
  EXPECT_TRUE(write->toolTip().isEmpty());

  // Written, the group follows the unit again.
  port.written.clear();
  VacuumReadAnswered(0, 0, 0);
  const std::string all_off = c.first_clicked[0] == 'L' ? "GGGGGGGG" : "LLL";
  EXPECT_EQ(Colours((this->*c.panels)()), all_off);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, UnwrittenTest,
    testing::Values(GroupCase{"leds", [](MainWindowWidgets& ui) { return ui.ledPanel1; },
                              [](MainWindowWidgets& ui) { return ui.ledPanel2; },
                              [](MainWindowWidgets& ui) { return ui.writeLedsButton; }, &UnitStateTest::Leds,
                              "LGGGGGGG", "01 10 00 02 00 01 02 00 01 66 72", "01 10 00 02 00 01 02 00 05 67 B1"},
                    GroupCase{"outputs", [](MainWindowWidgets& ui) { return ui.outputPk1Panel; },
                              [](MainWindowWidgets& ui) { return ui.outputPk2Panel; },
                              [](MainWindowWidgets& ui) { return ui.writeOutputsButton; }, &UnitStateTest::Outputs,
                              "RLL", "01 10 00 03 00 01 02 00 01 67 A3", "01 10 00 03 00 01 02 00 03 E6 62"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a technician loses sight of: everything the window shows of the unit.
struct StaleCase {
  const char* name;
  void (*lose)(UnitStateTest&, FakeComPort&, MainWindowWidgets&);
  bool reconnects;  // the window is disconnected and START is needed
};

class StaleTest : public UnitStateTest, public testing::WithParamInterface<StaleCase> {
 protected:
  std::vector<QWidget*> Display() { return {digit1Box, digit2Box, digit3Box, displayNumberBox}; }
  std::vector<QWidget*> Device() { return {firmwareVersionLabel, modeBox}; }
  std::vector<QWidget*> States() {
    std::vector<QWidget*> widgets;
    for (QLabel* panel : Leds()) widgets.push_back(panel);
    for (QLabel* panel : Outputs()) widgets.push_back(panel);
    for (QLabel* panel : Inputs()) widgets.push_back(panel);
    return widgets;
  }

  void ReadDisplay() {
    Click(readDisplayButton);
    ASSERT_TRUE(WaitForWritten(1));
    port.Receive(ReadAnswer({0x0096}));
    port.written.clear();
  }
};

TEST_P(StaleTest, ValuesFromBeforeLookStaleUntilAnAnswerBringsThem) {
  const StaleCase& c = GetParam();
  Start();
  ConnectWithState(0x0096, kLeds, kPk2And12V, kFabAnd1And8);
  ASSERT_EQ(displayNumberBox->text(), "150");
  EXPECT_EQ(Looks(Display()), "cccc");
  EXPECT_EQ(Looks(Device()), "cc");
  EXPECT_EQ(Looks(States()), std::string(20, 'c'));

  c.lose(*this, port, widgets());
  EXPECT_EQ(Looks(Display()), "ssss");
  EXPECT_EQ(Looks(Device()), "ss");
  EXPECT_EQ(Looks(States()), std::string(20, 's'));
  // The values themselves stay.
  EXPECT_EQ(displayNumberBox->text(), "150");
  EXPECT_EQ(Colours(Outputs()), "LRR");

  if (c.reconnects) {
    Click(startButton);
    // A new connection knows no version until it is read.
    EXPECT_EQ(firmwareVersionLabel->text(), "x:xx");
    ASSERT_TRUE(WaitForWritten(1));
    port.Receive(VersionAnswerTo(port.written.back()));
    EXPECT_EQ(Looks(Device()), "cc");
    EXPECT_EQ(Looks(States()), std::string(20, 's'));
    EXPECT_EQ(Looks(Display()), "ssss");
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsStartRead(port.written.back()); }, kWaitMs));
    port.Receive(ReadAnswer({0x0096, kLeds, kPk2And12V, kFabAnd1And8}));
    port.written.clear();
    EXPECT_EQ(Looks(States()), std::string(20, 'c'));
  } else {
    Click(readModeButton);
    ASSERT_TRUE(WaitForWritten(1));
    port.Receive(VersionAnswerTo(port.written.back()));
    port.written.clear();
    EXPECT_EQ(Looks(Device()), "cc");
    EXPECT_EQ(Looks(States()), std::string(20, 's'));
    EXPECT_EQ(Looks(Display()), "ssss");
    ReadDisplay();
  }
  // START's read brings the display as well.
  EXPECT_EQ(Looks(Display()), "cccc");
}

INSTANTIATE_TEST_SUITE_P(
    Losses, StaleTest,
    testing::Values(StaleCase{"stop",
                              [](UnitStateTest&, FakeComPort&, MainWindowWidgets& ui) {
                                QTest::mouseClick(ui.stopButton, Qt::LeftButton);
                              },
                              true},
                    StaleCase{"lost_line",
                              [](UnitStateTest&, FakeComPort& port, MainWindowWidgets&) {
                                port.LoseLine(QStringLiteral("Input/output error"));
                              },
                              true},
                    StaleCase{"port_switch",
                              [](UnitStateTest&, FakeComPort&, MainWindowWidgets& ui) {
                                ui.portBox->setCurrentIndex(1);
                                emit ui.portBox->activated(1);
                              },
                              false},
                    StaleCase{"silence",
                              [](UnitStateTest&, FakeComPort&, MainWindowWidgets& ui) {
                                QTest::mouseClick(ui.readModeButton, Qt::LeftButton);
                                ASSERT_TRUE(QTest::qWaitFor(
                                    [&] { return ui.statusBox->text() != QStringLiteral("POŁĄCZONY"); }, kWaitMs));
                              },
                              false}),
    [](const auto& info) { return std::string(info.param.name); });

// The window at address 1, the unit at address 2: LED P1 clicked green,
// then 2 typed into "Adres:" and the box left, by a click on the LEDs'
// "Zapis" or by Tab. The reads of the new address do not undo the click;
// once the unit echoes the write, what is shown is what it holds.
struct NewAddressCase {
  const char* name;
  bool write_clicked;  // "Zapis" leaves the box; else Tab, and "Zapis" later
};

class ClickBeforeNewAddressTest : public UnitStateTest, public testing::WithParamInterface<NewAddressCase> {
 protected:
  QObject unit_timers;  // answers not yet given go with the test
  uint16_t unit_leds = 0;

  // The unit at address 2 answers a read with its registers as zeros but
  // for the LEDs it was last written, and a write with its echo; address 1
  // is silent.
  void UnitAtAddress2() {
    port.on_write = [this](const QByteArray& request) {
      if (request.at(0) != 2) return;
      const Bytes frame = ToBytes(request);
      const bool leds_written = frame.at(1) == kWriteMultipleRegisters && frame.at(3) == kLedRegister;
      if (leds_written) unit_leds = static_cast<uint16_t>(frame.at(7) << 8 | frame.at(8));
      const QByteArray answer = frame.at(1) == kReadHoldingRegisters ? UnitReadAnswer(frame) : AnswerTo(request);
      QTimer::singleShot(0, &unit_timers, [this, answer] { port.Receive(answer); });
    };
  }

  // Registers below 256, as the unit has.
  QByteArray UnitReadAnswer(const Bytes& read) const {
    const uint8_t first = read.at(3);
    const uint8_t quantity = read.at(5);
    Bytes answer = {0x02, kReadHoldingRegisters, static_cast<uint8_t>(2 * quantity)};
    for (unsigned r = first; r < first + quantity; ++r) {
      const uint16_t value = r == kLedRegister ? unit_leds : 0;
      answer.push_back(static_cast<uint8_t>(value >> 8));
      answer.push_back(static_cast<uint8_t>(value & 0xFF));
    }
    AppendCrc(answer);
    return ToQByteArray(answer);
  }

  bool LineIdle() {
    return QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs);
  }
};

TEST_P(ClickBeforeNewAddressTest, TheReadsOfTheNewAddressKeepTheClickAndTheWriteShowsWhatItWrote) {
  Start();
  UnitAtAddress2();
  Click(startButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == QStringLiteral("BRAK ODP."); }, kWaitMs));
  ASSERT_TRUE(LineIdle());

  QTest::mouseClick(ledPanel1, Qt::LeftButton);
  ASSERT_EQ(Colours(Leds()), "LGGGGGGG");
  ASSERT_EQ(writeLedsButton->text(), "Zapis *");

  Reactivate(*main);
  TypeInto(addressBox, "2");
  if (GetParam().write_clicked) {
    Click(writeLedsButton);
  } else {
    QTest::keyClick(addressBox, Qt::Key_Tab);
  }
  ASSERT_TRUE(LineIdle());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
  EXPECT_EQ(Colours(Leds()), "LGGGGGGG");
  if (!GetParam().write_clicked) {
    // Still to be written, now to this unit.
    EXPECT_EQ(writeLedsButton->text(), "Zapis *");
    EXPECT_EQ(unit_leds, 0);
    Click(writeLedsButton);
    ASSERT_TRUE(LineIdle());
  }
  EXPECT_EQ(Written().back(), "02 10 00 02 00 01 02 00 01 72 82");
  EXPECT_EQ(unit_leds, 0x0001);
  EXPECT_EQ(Colours(Leds()), "LGGGGGGG");
  EXPECT_EQ(writeLedsButton->text(), "Zapis");
}

INSTANTIATE_TEST_SUITE_P(LeavingTheBox, ClickBeforeNewAddressTest,
                         testing::Values(NewAddressCase{"by_the_write_click", true}, NewAddressCase{"by_tab", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unit talked to is another from then on: "Adres:" typed and left, or
// the unit followed after "Zmiana adresu". It is read as START reads it, at
// its address: the version, then registers 1 to 4, so that the display
// shown is its own and current.
struct AddressChangeCase {
  const char* name;
  void (*change)(MainWindowWidgets&);
  std::vector<std::string> frames;  // on the wire from the change on
};

class AddressChangeTest : public UnitStateTest, public testing::WithParamInterface<AddressChangeCase> {
 protected:
  QObject unit_timers;  // answers not yet given go with the test

  // The unit, at address 1 until it acknowledges its move to 7: display
  // 263, LEDs, outputs and inputs all off, version 0.12.
  void UnitMovingTo7() {
    port.on_write = [this](const QByteArray& request) {
      QByteArray answer;
      if (Hex(request) == "01 10 00 64 00 01 02 07 02 2D 85") {
        answer = AnswerTo(request);
      } else if (request.at(0) == 7 && IsVersionRead(request)) {
        answer = VersionAnswerTo(request);
      } else if (request.at(0) == 7 && IsStartRead(request)) {
        answer = ReadAnswer({0x0507, 0, 0, 0}, 7);
      } else {
        return;
      }
      QTimer::singleShot(0, &unit_timers, [this, answer] { port.Receive(answer); });
    };
  }
};

TEST_P(AddressChangeTest, TheNewAddressIsReadAsStartReadsIt) {
  Start();
  ConnectWithState(0x0096, kLeds, kPk2And12V, kFabAnd1And8);
  UnitMovingTo7();
  Reactivate(*main);

  GetParam().change(widgets());
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() == static_cast<qsizetype>(GetParam().frames.size()); },
                              kWaitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));

  EXPECT_EQ(Written(), GetParam().frames);
  EXPECT_EQ(addressBox->text(), "7");
  EXPECT_EQ(displayNumberBox->text(), "263");
  EXPECT_EQ(digit1Box->currentIndex(), 1);
  EXPECT_EQ(ColorOf(displayNumberBox, ColorRole::kBox), SystemButtonColor());
  EXPECT_EQ(Looks({digit1Box, digit2Box, digit3Box, displayNumberBox}), "cccc");
  EXPECT_EQ(Colours(Leds()), "GGGGGGGG");
  EXPECT_EQ(Colours(Outputs()), "LLL");
  EXPECT_EQ(Colours(Inputs()), "LLLLLLLLL");
  EXPECT_EQ(Looks({ledPanel1, outputPk1Panel, inputPanel1, firmwareVersionLabel}), "cccc");
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AddressChangeTest,
    testing::Values(AddressChangeCase{"typed",
                                      [](MainWindowWidgets& ui) {
                                        TypeInto(ui.addressBox, "7");
                                        QTest::keyClick(ui.addressBox, Qt::Key_Tab);
                                      },
                                      {"07 03 00 64 00 01 C5 B3", "07 03 00 01 00 04 15 AF"}},
                    AddressChangeCase{
                        "followed",
                        [](MainWindowWidgets& ui) {
                          WhileModal([](QDialog& dialog) {
                            TypeInto(dialog.findChild<QLineEdit*>("newAddressBox"), "7");
                            QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
                          });
                          QTest::mouseClick(ui.changeAddressButton, Qt::LeftButton);
                        },
                        {"01 10 00 64 00 01 02 07 02 2D 85", "07 03 00 64 00 01 C5 B3", "07 03 00 01 00 04 15 AF"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "COM?" while connected to a port other than the first moves the
// connection there: another line, perhaps another unit.
TEST_F(UnitStateTest, ARefreshThatMovesTheConnectionMakesTheValuesStale) {
  Start();
  portBox->setCurrentIndex(1);
  emit portBox->activated(1);
  ConnectWithState(0, kLeds, kPk2And12V, kFabAnd1And8);
  ASSERT_EQ(port.PortName(), "COM3");
  ASSERT_EQ(Looks({ledPanel1, firmwareVersionLabel}), "cc");
  Click(portListButton);
  ASSERT_EQ(port.PortName(), "COM1");
  EXPECT_EQ(Looks({ledPanel1, firmwareVersionLabel}), "ss");
}

// Choosing the port in use again loses nothing.
TEST_F(UnitStateTest, ChoosingThePortInUseAgainKeepsTheValuesCurrent) {
  Start();
  ConnectWithState(0, kLeds, kPk2And12V, kFabAnd1And8);
  emit portBox->activated(0);
  EXPECT_EQ(Looks({ledPanel1, firmwareVersionLabel}), "cc");
}

}  // namespace
}  // namespace kvx
