#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

#include "app/main_window.h"
#include "registers/register_map.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_port_list.h"
#include "tests/support/hex.h"
#include "tests/support/qt_bytes.h"
#include "ui_main_window.h"
#include "widgets/colors.h"

namespace kvx {

inline std::string Hex(const QByteArray& bytes) {
  return ToHex(Bytes(bytes.begin(), bytes.end()));
}

// The main window with a fake port, a fake port list and a recording desktop.
class WindowTest : public testing::Test {
 protected:
  FakeComPort port;
  FakePortList ports;
  FakeDesktop desktop;
  std::unique_ptr<TMain> main;

  void SetUp() override {
    ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}, {"COM3", "\\Device\\Serial1"}};
  }

  TMain& Start(QSettings* settings = nullptr) {
    main = std::make_unique<TMain>(port, ports, desktop, settings);
    main->show();
    return *main;
  }

  Ui::TMain& ui() { return main->ui(); }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // START on a working port, with the version request taken off the record.
  void Connect() {
    Click(ui().Button_polacz);
    ASSERT_EQ(ui().Edit_logon->text(), QStringLiteral("POŁĄCZONY"));
    port.written.clear();
    desktop.events.clear();
  }

  std::vector<std::string> Written() const {
    std::vector<std::string> frames;
    for (const QByteArray& frame : port.written) frames.push_back(Hex(frame));
    return frames;
  }

  QStringList Boxes() const { return desktop.Boxes(); }

  // The bus address requests go to now, as the unit sees it on the wire.
  int AddressOnTheWire() {
    const qsizetype before = port.written.size();
    main->session().SendRequest(kReadHoldingRegisters, DeviceRegister, ReadPayload(kOneRegister));
    return before < port.written.size() ? static_cast<uint8_t>(port.written.at(before).at(0)) : -1;
  }

  std::vector<QGroupBox*> DeviceGroups() {
    return {ui().GroupCyfry, ui().GroupWejscia, ui().GroupWyjscia, ui().GroupPk,
            ui().GroupSerwis, ui().GroupOdkurzacz, ui().GroupDozownik};
  }

  void ExpectDisconnected() {
    EXPECT_EQ(ui().Edit_logon->text(), QStringLiteral("ROZŁĄCZONY"));
    EXPECT_EQ(ColorOf(ui().Edit_logon, ColorRole::Box), clRed);
    for (QGroupBox* group : DeviceGroups()) EXPECT_FALSE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_TRUE(ui().Button_polacz->isEnabled());
    EXPECT_TRUE(main->timer().isActive());
  }

  void ExpectConnected() {
    EXPECT_EQ(ui().Edit_logon->text(), QStringLiteral("POŁĄCZONY"));
    EXPECT_EQ(ColorOf(ui().Edit_logon, ColorRole::Box), clLime);
    for (QGroupBox* group : DeviceGroups()) EXPECT_TRUE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_FALSE(ui().Button_polacz->isEnabled());
  }
};

}  // namespace kvx
