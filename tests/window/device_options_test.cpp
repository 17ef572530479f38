// "Opcje" and "Odkurzacz": the operating mode, the version, RESET, the
// address dialog and the automatic reading.
#include "panel/address_dialog.h"
#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

constexpr const char* kAutoRead = "01 03 00 01 00 07 55 C8";
// 263 with the first digit code 1.
constexpr const char* kAutoReadAnswer = "01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57";
constexpr const char* kReset = "01 10 00 64 00 01 02 00 01 6F B4";

class DeviceOptionsTest : public ConnectedWindowTest {
 protected:
  void TickAutoBox() {
    Click(autoReadBox);
    ASSERT_TRUE(autoReadBox->isChecked());
  }

  // Spins the event loop for a few reading periods: false when a frame was
  // written meanwhile.
  bool NothingWrittenForAWhile() {
    const qsizetype before = port.written.size();
    return !QTest::qWaitFor([&] { return port.written.size() > before; },
                            static_cast<int>(timings.auto_read_period.count()) * 3);
  }

  // Ticking the box again starts the reading again.
  void ExpectTheReadingToStartAgain() {
    TickAutoBox();
    port.written.clear();
    EXPECT_TRUE(WaitForWritten(1));
    EXPECT_EQ(Written(), std::vector<std::string>{kAutoRead});
  }
};

struct ModeCase {
  const char* name;
  int index;  // -1: the text below typed, or nothing chosen
  const char* typed;
  const char* frame;
};

class ModeTest : public DeviceOptionsTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ModeTest, ZmienSendsTheModeTimesFour) {
  const ModeCase& c = GetParam();
  // The version answered at START chose a mode: -1 takes it away again.
  modeBox->setCurrentIndex(c.index);
  if (*c.typed) {
    modeBox->setFocus();
    QTest::keyClicks(modeBox->lineEdit(), c.typed);
  }
  Click(writeModeButton);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
  EXPECT_EQ(modeBox->count(), 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeTest,
                         testing::Values(ModeCase{"mod_bus", 0, "", "01 10 00 64 00 01 02 00 00 AE 74"},
                                         ModeCase{"odkurzacz", 1, "", "01 10 00 64 00 01 02 00 04 AF B7"},
                                         ModeCase{"dozownik", 2, "", "01 10 00 64 00 01 02 00 08 AF B2"},
                                         ModeCase{"nothing_chosen", -1, "", "01 10 00 64 00 01 02 00 FC AE 35"},
                                         ModeCase{"text_typed", -1, "xyz", "01 10 00 64 00 01 02 00 FC AE 35"},
                                         ModeCase{"text_typed_and_return", -1, "xyz\r",
                                                  "01 10 00 64 00 01 02 00 FC AE 35"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct VersionCase {
  const char* name;
  const char* answer;
  const char* version;
  int mode;
};

class VersionTest : public DeviceOptionsTest, public testing::WithParamInterface<VersionCase> {};

TEST_P(VersionTest, OdczytajShowsVersionAndMode) {
  const VersionCase& c = GetParam();
  modeBox->setCurrentIndex(2);
  Click(readModeButton);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
  port.Receive(Wire(c.answer));
  EXPECT_EQ(firmwareVersionLabel->text(), c.version);
  EXPECT_EQ(modeBox->currentIndex(), c.mode);
  EXPECT_EQ(modeBox->currentText(), c.mode < 0 ? QString() : modeBox->itemText(c.mode));
}

INSTANTIATE_TEST_SUITE_P(Answers, VersionTest,
                         testing::Values(VersionCase{"v0_12_odkurzacz", "01 03 02 0C 01 7C 84", "0.12", 1},
                                         VersionCase{"v1_00_mod_bus", "01 03 02 64 00 92 84", "1.00", 0},
                                         VersionCase{"v2_55_dozownik", "01 03 02 FF 02 78 75", "2.55", 2},
                                         VersionCase{"mode_3_is_no_item", "01 03 02 00 03 F8 45", "0.00", -1},
                                         VersionCase{"mode_255_is_no_item", "01 03 02 04 FF FA C4", "0.04", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopCase {
  const char* name;
  QAbstractButton* (*button)(MainWindowWidgets&);
  const char* frame;  // empty: the button opens a dialog, which is cancelled
  bool stops;
};

class StopAutoReadTest : public DeviceOptionsTest, public testing::WithParamInterface<StopCase> {};

// The button is clicked while a read of the automatic reading waits for its
// answer: the button's request takes its turn after it.
TEST_P(StopAutoReadTest, EveryRequestButtonButOneStopsTheAutomaticReading) {
  const StopCase& c = GetParam();
  TickAutoBox();
  ASSERT_TRUE(WaitForWritten(1));
  displayNumberBox->setText("5");
  WhileModal([](QDialog&) {});  // "Zmiana adresu" and "Zmiana Firmware" open their dialogs
  Click(c.button(widgets()));
  EXPECT_EQ(autoReadBox->isChecked(), !c.stops);
  EXPECT_EQ(Written(), std::vector<std::string>{kAutoRead});

  port.Receive(Wire(kAutoReadAnswer));
  std::vector<std::string> expected = {kAutoRead};
  if (*c.frame) expected.push_back(c.frame);
  EXPECT_EQ(Written(), expected);
  EXPECT_EQ(autoReadBox->isChecked(), !c.stops);

  if (*c.frame) AnswerLast();
  port.written.clear();
  if (c.stops) {
    EXPECT_TRUE(NothingWrittenForAWhile());
    ExpectTheReadingToStartAgain();
  } else {
    EXPECT_TRUE(WaitForWritten(1));
    EXPECT_EQ(Written(), std::vector<std::string>{kAutoRead});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StopAutoReadTest,
    testing::Values(
        StopCase{"display_read", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.readDisplayButton; },
                 "01 03 00 01 00 01 D5 CA", true},
        StopCase{"display_write", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.writeDisplayButton; },
                 "01 10 00 01 00 01 02 00 05 67 82", true},
        StopCase{"inputs_read", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.readInputsButton; },
                 "01 03 00 04 00 01 C5 CB", true},
        StopCase{"leds_write", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.writeLedsButton; },
                 "01 10 00 02 00 01 02 00 00 A7 B2", true},
        StopCase{"outputs_write", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.writeOutputsButton; },
                 "01 10 00 03 00 01 02 00 00 A6 63", true},
        StopCase{"address_change", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.changeAddressButton; }, "",
                 true},
        StopCase{"firmware_change", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.firmwareButton; }, "",
                 true},
        StopCase{"mode_read", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.readModeButton; },
                 "01 03 00 64 00 01 C5 D5", true},
        StopCase{"mode_write", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.writeModeButton; },
                 "01 10 00 64 00 01 02 00 04 AF B7", true},
        StopCase{"vacuum_read_keeps_it", [](MainWindowWidgets& ui) -> QAbstractButton* { return ui.readVacuumButton; },
                 "01 03 00 01 00 05 D4 09", false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Zapis" stops the reading before it reads the number: a text that is no
// number stops it too.
TEST_F(DeviceOptionsTest, WritingADisplayThatIsNoNumberStillStopsTheReading) {
  TickAutoBox();
  ASSERT_TRUE(WaitForWritten(1));
  displayNumberBox->setText("");
  Click(writeDisplayButton);
  EXPECT_EQ(Boxes(), (QStringList{"error: '' is not a valid integer value.", "beep", "message: Port COM niedostępny"}));
  EXPECT_FALSE(autoReadBox->isChecked());
  port.Receive(Wire(kAutoReadAnswer));
  port.written.clear();
  EXPECT_TRUE(NothingWrittenForAWhile());
}

// START while connected (enabled again by an error) reads the unit again
// beside the automatic reading, which goes on.
TEST_F(DeviceOptionsTest, StartWhileConnectedLeavesTheReadingRunning) {
  TickAutoBox();
  ASSERT_TRUE(WaitForWritten(1));
  startButton->setEnabled(true);
  Click(startButton);
  EXPECT_TRUE(autoReadBox->isChecked());
  port.Receive(Wire(kAutoReadAnswer));
  ASSERT_TRUE(WaitForWritten(2));
  EXPECT_EQ(Written()[1], "01 03 00 64 00 01 C5 D5");
  AnswerLast();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Written().back() == kAutoRead && Written().size() > 3; }, kWaitMs));
  EXPECT_TRUE(autoReadBox->isChecked());
}

TEST_F(DeviceOptionsTest, VacuumReadAsksForFiveRegistersAndShowsTheFirstAsDigits) {
  Click(readVacuumButton);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 01 00 05 D4 09"});
  port.Receive(Wire("01 03 0A 05 07 00 00 00 00 00 00 00 00 12 96"));
  EXPECT_EQ(displayNumberBox->text(), "263");
  EXPECT_EQ(vacuumPulseBox->text(), "1");
}

// Read after read, answered or not, each answer shown in the digits.
TEST_F(DeviceOptionsTest, AutomaticReadingReadsTheDisplayAgainAndAgain) {
  TickAutoBox();
  ASSERT_TRUE(WaitForWritten(1));
  port.Receive(Wire(kAutoReadAnswer));
  EXPECT_EQ(displayNumberBox->text(), "263");
  EXPECT_EQ(digit1Box->currentIndex(), 1);

  // The next read goes out after the answer, and the one after it once the
  // next one's answer time is up.
  ASSERT_TRUE(WaitForWritten(3));
  EXPECT_EQ(Written(), (std::vector<std::string>{kAutoRead, kAutoRead, kAutoRead}));
  EXPECT_TRUE(autoReadBox->isChecked());
}

// Each read answered after a reading period, within its answer time: the
// turn of the reading that came meanwhile wrote nothing, nor did it wait to
// go out after the answer.
TEST_F(DeviceOptionsTest, ATurnOfTheReadingWhileARequestIsDueWritesNothing) {
  ASSERT_LT(timings.auto_read_period, timings.answer_time);
  SlowUnit unit(port, (timings.auto_read_period + timings.answer_time) / 2, {{kAutoRead, kAutoReadAnswer}});
  TickAutoBox();
  ASSERT_TRUE(QTest::qWaitFor([&] { return unit.answers.size() >= 3; }, kWaitMs));
  for (size_t n = 0; n < 3; ++n) {
    const std::vector<std::string> reads(n + 1, kAutoRead);
    EXPECT_EQ(unit.answers[n].written_before, reads) << n;
    EXPECT_EQ(unit.answers[n].written_after, reads) << n;
  }
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

TEST_F(DeviceOptionsTest, UntickingByHandStopsTheReadingAndTickingStartsItAgain) {
  // Before the first read went out, and after three answered ones.
  for (int reads_before : {0, 3}) {
    TickAutoBox();
    for (int read = 1; read <= reads_before; ++read) {
      ASSERT_TRUE(WaitForWritten(read));
      port.Receive(Wire(kAutoReadAnswer));
    }
    port.written.clear();
    Click(autoReadBox);
    ASSERT_FALSE(autoReadBox->isChecked());
    EXPECT_TRUE(NothingWrittenForAWhile()) << reads_before;
    ExpectTheReadingToStartAgain();
    port.Receive(Wire(kAutoReadAnswer));
    Click(autoReadBox);
    port.written.clear();
  }
}

// The digits are grey from a read that gets no answer; the reset waits its
// turn behind it, goes out while the port stays open after the disconnection,
// and its echo still ends the grey.
TEST_F(DeviceOptionsTest, ResetSendsTheCommandThenShowsDisconnectedAndClosesAfterTheWait) {
  Click(readDisplayButton);
  port.written.clear();
  Click(resetButton);
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
  EXPECT_TRUE(startButton->isEnabled());

  ASSERT_TRUE(WaitForWritten(1));
  EXPECT_EQ(Written(), std::vector<std::string>{kReset});
  ASSERT_TRUE(port.Connected());
  port.Receive(Wire("01 10 00 64 00 01 40 16"));
  EXPECT_EQ(ColorOf(digit1Box, ColorRole::kBox), SystemBoxColor());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));

  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  EXPECT_EQ(Written(), std::vector<std::string>{kReset});
  ExpectDisconnected();
}

struct ResetCase {
  const char* name;
  bool read_answered;  // the read on the line when RESET is clicked
};

class ResetWhileReadingTest : public DeviceOptionsTest, public testing::WithParamInterface<ResetCase> {};

TEST_P(ResetWhileReadingTest, TheResetIsTheLastFrameAndTheBoxIsUnticked) {
  TickAutoBox();
  ASSERT_TRUE(WaitForWritten(1));
  if (GetParam().read_answered) port.Receive(Wire(kAutoReadAnswer));
  Click(resetButton);
  EXPECT_FALSE(autoReadBox->isChecked());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));

  // Until the port closes, after the close wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs));
  EXPECT_EQ(Written(), (std::vector<std::string>{kAutoRead, kReset}));
  EXPECT_FALSE(autoReadBox->isChecked());
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  ExpectDisconnected();
}

INSTANTIATE_TEST_SUITE_P(Reads, ResetWhileReadingTest,
                         testing::Values(ResetCase{"read_answered", true}, ResetCase{"read_still_due", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct AddressCase {
  const char* name;
  const char* typed;
  const char* frame;
};

class AddressDialogTest : public DeviceOptionsTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressDialogTest, ZmienAdresSendsTheNewAddressToTheOldOne) {
  const AddressCase& c = GetParam();
  bool stayed_open = true;
  WhileModal(
      [&](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("newAddressBox");
        TypeInto(box, c.typed);
        QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
      },
      &stayed_open);
  Click(changeAddressButton);
  EXPECT_FALSE(stayed_open);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});

  // Without the unit's acknowledgement, requests still go to the old
  // address, once the change's answer time is up.
  EXPECT_EQ(addressBox->text(), "1");
  port.written.clear();
  Click(readModeButton);
  ASSERT_TRUE(WaitForWritten(1));
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressDialogTest,
                         testing::Values(AddressCase{"seven", "7", "01 10 00 64 00 01 02 07 02 2D 85"},
                                         AddressCase{"empty_becomes_2", "", "01 10 00 64 00 01 02 02 02 2E D5"},
                                         AddressCase{"above_255_becomes_255", "300",
                                                     "01 10 00 64 00 01 02 FF 02 6E 45"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit given address 0 would answer nothing from then on.
TEST_F(DeviceOptionsTest, NewAddressZeroIsRefusedWithItsReasonAndNothingIsSent) {
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        TypeInto(dialog.findChild<QLineEdit*>("newAddressBox"), "0");
        QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
      },
      &stayed_open);
  Click(changeAddressButton);
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(port.written.isEmpty());
  EXPECT_EQ(Boxes(), QStringList{"error: Adres 0 jest adresem rozgłoszeniowym: żadne urządzenie na nim nie odpowiada. "
                                 "Podaj nowy adres od 1 do 255."});
}

// From "Adres: 0" every unit on the line takes the new address: the way
// back for one unit whose address is unknown, asked first.
struct BroadcastCase {
  const char* name;
  bool confirmed;
};

class BroadcastAddressChangeTest : public DeviceOptionsTest, public testing::WithParamInterface<BroadcastCase> {};

TEST_P(BroadcastAddressChangeTest, AsksFirstAndSendsOnlyOnYes) {
  TypeInto(addressBox, "0");
  readModeButton->setFocus();
  desktop.confirmed = GetParam().confirmed;
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        TypeInto(dialog.findChild<QLineEdit*>("newAddressBox"), "7");
        QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
      },
      &stayed_open);
  Click(changeAddressButton);
  EXPECT_EQ(Boxes(), QStringList{"question: Adres 0 trafia do każdego urządzenia na linii: każde przyjmie nowy adres. "
                                 "Na linii może być tylko jedno urządzenie. Zmienić adres?"});
  EXPECT_EQ(stayed_open, !GetParam().confirmed);
  if (GetParam().confirmed) {
    EXPECT_EQ(Written(), std::vector<std::string>{"00 10 00 64 00 01 02 07 02 20 15"});
  } else {
    EXPECT_TRUE(port.written.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, BroadcastAddressChangeTest,
                         testing::Values(BroadcastCase{"yes", true}, BroadcastCase{"no", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceOptionsTest, EachOpeningShowsTheAddressInUseAndStartsAfresh) {
  struct Opening {
    QString current;
    QString fresh;
  };
  std::vector<Opening> seen;
  const auto look = [&](QDialog& dialog) {
    seen.push_back({dialog.findChild<QLineEdit*>("currentAddressBox")->text(),
                    dialog.findChild<QLineEdit*>("newAddressBox")->text()});
    TypeInto(dialog.findChild<QLineEdit*>("newAddressBox"), "50");
  };
  WhileModal(look);
  Click(changeAddressButton);
  Reactivate(*main);

  TypeInto(addressBox, "9");
  readModeButton->setFocus();
  WhileModal(look);
  Click(changeAddressButton);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].current, "1");
  EXPECT_EQ(seen[1].current, "9");
  EXPECT_EQ(seen[0].fresh, "2");
  EXPECT_EQ(seen[1].fresh, "2");
  EXPECT_TRUE(main->findChildren<AddressDialog*>().isEmpty());
}

// Return is let through to the box, and only the box: it must not press
// "Zmień adres" behind the technician's back.
TEST_F(DeviceOptionsTest, ReturnInTheNewAddressSendsNothing) {
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("newAddressBox");
        TypeInto(box, "7");
        QTest::keyClick(box, Qt::Key_Return);
      },
      &stayed_open);
  Click(changeAddressButton);
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(port.written.isEmpty());
}

TEST_F(DeviceOptionsTest, AddressThatIsNoNumberKeepsTheDialogOpenAndSendsNothing) {
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("newAddressBox");
        box->setFocus();
        box->setText("ab");  // pasted
        QTest::mouseClick(dialog.findChild<QPushButton*>("changeButton"), Qt::LeftButton);
      },
      &stayed_open);
  Click(changeAddressButton);
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(port.written.isEmpty());
  // Once for leaving the box, once for the click.
  const QStringList failure = {"error: 'ab' is not a valid integer value.", "beep", "message: Port COM niedostępny"};
  EXPECT_EQ(Boxes(), failure + failure);
}

}  // namespace
}  // namespace kvx
