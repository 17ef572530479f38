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
#include "link/crc16.h"
#include "link/function_codes.h"
#include "link/request_frame.h"
#include "registers/register_map.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_port_list.h"
#include "tests/support/find_widget.h"
#include "tests/support/hex.h"
#include "tests/support/main_window_widgets.h"
#include "tests/support/polish_shared_words.h"
#include "tests/support/qt_bytes.h"
#include "tests/support/quick_timings.h"
#include "widgets/colors.h"

namespace kvx {

// Generous: far over any wait of the window, even the designed ones.
constexpr int kWaitMs = 10000;

// Version 0.12, "Odkurzacz", from address 1.
inline constexpr const char* kVersionAnswer = "01 03 02 0C 01 7C 84";

inline std::string Hex(const QByteArray& bytes) { return ToHex(Bytes(bytes.begin(), bytes.end())); }

inline std::vector<std::string> Frames(const QList<QByteArray>& written) {
  std::vector<std::string> frames;
  for (const QByteArray& frame : written) frames.push_back(Hex(frame));
  return frames;
}

// The unit's answer to a request frame: a read gives its registers as
// zeros, a write its echo.
inline QByteArray AnswerTo(const QByteArray& request) {
  const Bytes frame = ToBytes(request);
  const uint16_t register_address = static_cast<uint16_t>(frame.at(2) << 8 | frame.at(3));
  const Bytes quantity = {frame.at(4), frame.at(5)};
  if (frame.at(1) == kWriteMultipleRegisters) {
    // The echo is laid out as a request whose payload is the quantity.
    return ToQByteArray(BuildRequestFrame(frame.at(0), frame.at(1), register_address, quantity));
  }
  const uint8_t byte_count = static_cast<uint8_t>(2 * (quantity[0] << 8 | quantity[1]));
  Bytes answer = {frame.at(0), frame.at(1), byte_count};
  answer.resize(answer.size() + byte_count, 0);
  AppendCrc(answer);
  return ToQByteArray(answer);
}

// The read of the version, as START sends it to any address.
inline bool IsVersionRead(const QByteArray& frame) {
  return frame.size() == 8 && frame.mid(1, 5) == Wire("03 00 64 00 01");
}

// START's read of the display, the LEDs, the outputs and the inputs that
// follows it.
inline bool IsStartRead(const QByteArray& frame) {
  return frame.size() == 8 && frame.mid(1, 5) == Wire("03 00 01 00 04");
}

// Version 0.12, "Odkurzacz", from the address the read went to.
inline QByteArray VersionAnswerTo(const QByteArray& read) {
  Bytes answer = {static_cast<uint8_t>(read.at(0)), kReadHoldingRegisters, 0x02, 0x0C, 0x01};
  AppendCrc(answer);
  return ToQByteArray(answer);
}

// The unit's refusal of a request (illegal data address): an answer that
// changes nothing in the window.
inline QByteArray RefusalOf(const QByteArray& request) {
  Bytes refusal = {static_cast<uint8_t>(request.at(0)), static_cast<uint8_t>(request.at(1) | kExceptionBit), 0x02};
  AppendCrc(refusal);
  return ToQByteArray(refusal);
}

// The main window with a fake port, a fake port list and a recording desktop.
class WindowTest : public testing::Test, protected MainWindowWidgets {
 protected:
  FakeComPort port;
  FakePortList ports;
  FakeDesktop desktop;
  PolishSharedWords shared_words;
  std::unique_ptr<MainWindow> main;
  // The waits the window is built with: small ones, so that no test waits
  // the designed times; a test may set its own before Start.
  Timings timings = QuickTimings();

  void SetUp() override {
    ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}, {"COM3", "\\Device\\Serial1"}};
  }

  MainWindow& Start(QSettings* settings = nullptr) {
    main = std::make_unique<MainWindow>(port.Maker(), ports, desktop, settings, timings);
    main->show();
    FindWidgets(*main);
    return *main;
  }

  // The window's controls as one value, for tables of cases.
  MainWindowWidgets& widgets() { return *this; }

  void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

  // START on a working port, the version read and the read of the display,
  // LEDs, outputs and inputs answered (all off, the display 000) and taken
  // off the record, so that the line is free for what the test sends. The
  // request waits its turn behind one still on the line.
  void Connect() {
    const qsizetype before = port.written.size();
    Click(startButton);
    ASSERT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return port.written.size() > before && IsVersionRead(port.written.back()); }, kWaitMs));
    port.Receive(VersionAnswerTo(port.written.back()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsStartRead(port.written.back()); }, kWaitMs));
    port.Receive(AnswerTo(port.written.back()));
    port.written.clear();
    desktop.events.clear();
  }

  std::vector<std::string> Written() const { return Frames(port.written); }

  // The unit answers the last request written, so that the next one goes
  // out at once.
  void AnswerLast() {
    ASSERT_FALSE(port.written.isEmpty());
    port.Receive(AnswerTo(port.written.back()));
  }

  // Spins the event loop until `frames` frames are on the record.
  bool WaitForWritten(qsizetype frames) const {
    return QTest::qWaitFor([&] { return port.written.size() >= frames; }, kWaitMs);
  }

  QStringList Boxes() const { return desktop.Boxes(); }

  // The bus address requests go to now, as the unit sees it on the wire.
  // The probe is refused at once (a broadcast needs no answer), so that it
  // shows nothing and leaves the line free; it needs a free line itself.
  // Reads still on the line (those of a unit at a new address) are refused
  // first, so that the line is free.
  int AddressOnTheWire() {
    for (int refused = 0; refused < 8 && !main->connection().Idle(); ++refused) {
      port.Receive(RefusalOf(port.written.last()));
    }
    const qsizetype before = port.written.size();
    main->model().ReadDevice();
    if (before >= port.written.size()) return -1;
    const QByteArray probe = port.written.at(before);
    if (probe.at(0) != 0) port.Receive(RefusalOf(probe));
    return static_cast<uint8_t>(probe.at(0));
  }

  std::vector<QGroupBox*> DeviceGroups() {
    return {displayGroup, inputsGroup, ledsGroup, outputsGroup, optionsGroup, vacuumGroup, dispenserGroup};
  }

  void ExpectDisconnected() {
    EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));
    EXPECT_EQ(ColorOf(statusBox, ColorRole::kBox), kDisconnectedColor);
    for (QGroupBox* group : DeviceGroups()) EXPECT_FALSE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_TRUE(startButton->isEnabled());
  }

  void ExpectConnected() {
    EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
    EXPECT_EQ(ColorOf(statusBox, ColorRole::kBox), kConnectedColor);
    for (QGroupBox* group : DeviceGroups()) EXPECT_TRUE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_FALSE(startButton->isEnabled());
  }

  // Connected, to a unit that does not answer: the tooltip says so whole,
  // and on its next line why.
  void ExpectSilent() {
    EXPECT_EQ(statusBox->text(), QStringLiteral("BRAK ODP."));
    EXPECT_EQ(statusBox->toolTip().section(QLatin1Char('\n'), 0, 0), QStringLiteral("BRAK ODPOWIEDZI"));
    EXPECT_FALSE(statusBox->toolTip().section(QLatin1Char('\n'), 1).isEmpty()) << statusBox->toolTip().toStdString();
    EXPECT_EQ(ColorOf(statusBox, ColorRole::kBox), kSilentColor);
    for (QGroupBox* group : DeviceGroups()) EXPECT_TRUE(group->isEnabled()) << group->objectName().toStdString();
    EXPECT_FALSE(startButton->isEnabled());
  }
};

}  // namespace kvx
