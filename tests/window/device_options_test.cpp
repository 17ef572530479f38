// "Opcje" and "Odkurzacz": the operating mode, the version, RESET, the
// address dialog and the automatic reading.
#include "panel/address_dialog.h"
#include "tests/window/panel_test_helpers.h"
#include "ui_address_dialog.h"

namespace kvx {
namespace {

constexpr const char* kAutoRead = "01 03 00 01 00 07 55 C8";

class DeviceOptionsTest : public ConnectedWindowTest {
 protected:
  void TickAutoBox() {
    // Ticks come only from Tick() here.
    main->timer().stop();
    Click(ui().AutoBox);
    ASSERT_TRUE(ui().AutoBox->isChecked());
  }

  // Ticking the box again starts the count afresh: the first read goes out on
  // the second tick, not the first.
  void ExpectAFreshCount() {
    TickAutoBox();
    port.written.clear();
    Tick(*main);
    EXPECT_TRUE(port.written.isEmpty());
    Tick(*main);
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
  if (c.index >= 0) ui().ComboTryb->setCurrentIndex(c.index);
  if (*c.typed) {
    ui().ComboTryb->setFocus();
    QTest::keyClicks(ui().ComboTryb->lineEdit(), c.typed);
  }
  Click(ui().Button12);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});
  EXPECT_EQ(ui().ComboTryb->count(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTest,
    testing::Values(ModeCase{"mod_bus", 0, "", "01 10 00 64 00 01 02 00 00 AE 74"},
                    ModeCase{"odkurzacz", 1, "", "01 10 00 64 00 01 02 00 04 AF B7"},
                    ModeCase{"dozownik", 2, "", "01 10 00 64 00 01 02 00 08 AF B2"},
                    ModeCase{"nothing_chosen", -1, "", "01 10 00 64 00 01 02 00 FC AE 35"},
                    ModeCase{"text_typed", -1, "xyz", "01 10 00 64 00 01 02 00 FC AE 35"},
                    ModeCase{"text_typed_and_return", -1, "xyz\r", "01 10 00 64 00 01 02 00 FC AE 35"}),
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
  ui().ComboTryb->setCurrentIndex(2);
  Click(ui().Button13);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
  port.Receive(Wire(c.answer));
  EXPECT_EQ(ui().Labelfirmware->text(), c.version);
  EXPECT_EQ(ui().ComboTryb->currentIndex(), c.mode);
  EXPECT_EQ(ui().ComboTryb->currentText(), c.mode < 0 ? QString() : ui().ComboTryb->itemText(c.mode));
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
  QAbstractButton* (*button)(Ui::TMain&);
  bool stops;
};

class StopAutoReadTest : public DeviceOptionsTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopAutoReadTest, EveryRequestButtonButOneStopsTheAutomaticReading) {
  TickAutoBox();
  Tick(*main);  // the counter is running
  ui().EditCyfra->setText("5");
  WhileModal([](QDialog&) {});  // "Zmiana adresu" opens its dialog
  QAbstractButton* button = GetParam().button(ui());
  Click(button);
  if (button != ui().Button4) {
    EXPECT_EQ(port.written.size(), 1);
  }
  EXPECT_EQ(ui().AutoBox->isChecked(), !GetParam().stops);
  port.written.clear();
  Tick(*main);
  Tick(*main);
  EXPECT_EQ(Written(), GetParam().stops ? std::vector<std::string>{} : std::vector<std::string>{kAutoRead});
  if (GetParam().stops) ExpectAFreshCount();
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, StopAutoReadTest,
    testing::Values(StopCase{"display_read", [](Ui::TMain& ui) -> QAbstractButton* { return ui.ButtonCoLed; }, true},
                    StopCase{"display_write", [](Ui::TMain& ui) -> QAbstractButton* { return ui.ButtonUstawCyfra; },
                             true},
                    StopCase{"inputs_read", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button9; }, true},
                    StopCase{"leds_write", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button7; }, true},
                    StopCase{"outputs_write", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button8; }, true},
                    StopCase{"address_change", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button4; }, true},
                    StopCase{"mode_read", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button13; }, true},
                    StopCase{"mode_write", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button12; }, true},
                    StopCase{"vacuum_read_keeps_it", [](Ui::TMain& ui) -> QAbstractButton* { return ui.Button5; },
                             false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceOptionsTest, VacuumReadAsksForFiveRegistersAndShowsTheFirstAsDigits) {
  Click(ui().Button5);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 01 00 05 D4 09"});
  port.Receive(Wire("01 03 0A 05 07 00 00 00 00 00 00 00 00 12 96"));
  EXPECT_EQ(ui().EditCyfra->text(), "263");
  EXPECT_EQ(ui().EditImpuls->text(), "1");
}

// Frames sent after each of six ticks, counted from the ticking of the box.
TEST_F(DeviceOptionsTest, AutomaticReadingSendsOnEverySecondTick) {
  TickAutoBox();
  std::vector<size_t> sent;
  for (int tick = 0; tick < 6; ++tick) {
    Tick(*main);
    sent.push_back(static_cast<size_t>(port.written.size()));
  }
  EXPECT_EQ(sent, (std::vector<size_t>{0, 1, 1, 2, 2, 3}));
  EXPECT_EQ(Written(), (std::vector<std::string>{kAutoRead, kAutoRead, kAutoRead}));

  port.Receive(Wire("01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57"));
  EXPECT_EQ(ui().EditCyfra->text(), "263");
  EXPECT_EQ(ui().Combo1cyfra->currentIndex(), 1);
}

TEST_F(DeviceOptionsTest, UntickingByHandBetweenTheTwoTicksSendsNoMore) {
  for (int ticks_before : {1, 3}) {
    TickAutoBox();
    for (int tick = 0; tick < ticks_before; ++tick) Tick(*main);
    port.written.clear();
    Click(ui().AutoBox);
    ASSERT_FALSE(ui().AutoBox->isChecked());
    for (int tick = 0; tick < 4; ++tick) Tick(*main);
    EXPECT_TRUE(port.written.isEmpty()) << ticks_before;
    ExpectAFreshCount();
    Click(ui().AutoBox);
  }
}

TEST_F(DeviceOptionsTest, ResetSendsTheCommandThenShowsDisconnectedAndClosesAfterTheWait) {
  Click(ui().ButtonCoLed);  // the digits are grey until an answer
  port.written.clear();
  QStringList during_wait;
  desktop.on_sleep = [&] {
    if (during_wait.isEmpty()) port.Receive(Wire("01 10 00 64 00 01 40 16"));
    during_wait << QStringLiteral("%1 %2").arg(ui().Edit_logon->text()).arg(port.Connected() ? "open" : "closed");
  };
  Click(ui().Button3);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 10 00 64 00 01 02 00 01 6F B4"});
  EXPECT_EQ(during_wait, QStringList(10, QStringLiteral("ROZŁĄCZONY open")));
  EXPECT_EQ(ColorOf(ui().Combo1cyfra, ColorRole::Box), clWindow());
  EXPECT_FALSE(port.Connected());
  ExpectDisconnected();
}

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
        auto* box = dialog.findChild<QLineEdit*>("EditNAdres");
        TypeInto(box, c.typed);
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
      },
      &stayed_open);
  Click(ui().Button4);
  EXPECT_FALSE(stayed_open);
  EXPECT_EQ(Written(), std::vector<std::string>{c.frame});

  // Without the unit's acknowledgement, requests still go to the old address.
  EXPECT_EQ(ui().EditAdr->text(), "1");
  port.written.clear();
  Click(ui().Button13);
  EXPECT_EQ(Written(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressDialogTest,
                         testing::Values(AddressCase{"seven", "7", "01 10 00 64 00 01 02 07 02 2D 85"},
                                         AddressCase{"empty_becomes_2", "", "01 10 00 64 00 01 02 02 02 2E D5"},
                                         AddressCase{"above_255_becomes_255", "300", "01 10 00 64 00 01 02 FF 02 6E 45"},
                                         AddressCase{"zero", "0", "01 10 00 64 00 01 02 00 02 2F B5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceOptionsTest, EachOpeningShowsTheAddressInUseAndStartsAfresh) {
  struct Opening {
    QString current;
    QString fresh;
  };
  std::vector<Opening> seen;
  const auto look = [&](QDialog& dialog) {
    seen.push_back({dialog.findChild<QLineEdit*>("EditAdres")->text(), dialog.findChild<QLineEdit*>("EditNAdres")->text()});
    TypeInto(dialog.findChild<QLineEdit*>("EditNAdres"), "50");
  };
  WhileModal(look);
  Click(ui().Button4);
  Reactivate(*main);

  TypeInto(ui().EditAdr, "9");
  ui().Button13->setFocus();
  WhileModal(look);
  Click(ui().Button4);

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].current, "1");
  EXPECT_EQ(seen[1].current, "9");
  EXPECT_EQ(seen[0].fresh, "2");
  EXPECT_EQ(seen[1].fresh, "2");
  EXPECT_TRUE(main->findChildren<TFAdres*>().isEmpty());
}

// Return is let through to the box, and only the box: it must not press
// "Zmień adres" behind the technician's back.
TEST_F(DeviceOptionsTest, ReturnInTheNewAddressSendsNothing) {
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("EditNAdres");
        TypeInto(box, "7");
        QTest::keyClick(box, Qt::Key_Return);
      },
      &stayed_open);
  Click(ui().Button4);
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(port.written.isEmpty());
}

TEST_F(DeviceOptionsTest, AddressThatIsNoNumberKeepsTheDialogOpenAndSendsNothing) {
  bool stayed_open = false;
  WhileModal(
      [&](QDialog& dialog) {
        auto* box = dialog.findChild<QLineEdit*>("EditNAdres");
        box->setFocus();
        box->setText("ab");  // pasted
        QTest::mouseClick(dialog.findChild<QPushButton*>("Button1"), Qt::LeftButton);
      },
      &stayed_open);
  Click(ui().Button4);
  EXPECT_TRUE(stayed_open);
  EXPECT_TRUE(port.written.isEmpty());
  // Once for leaving the box, once for the click.
  const QStringList failure = {"error: 'ab' is not a valid integer value.", "beep", "message: Port COM niedostępny"};
  EXPECT_EQ(Boxes(), failure + failure);
}

}  // namespace
}  // namespace kvx
