#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

#include "app/main_window.h"
#include "firmware/firmware_dialog.h"
#include "session/port_list.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/find_widget.h"
#include "tests/support/main_window_widgets.h"
#include "tests/support/polish_shared_words.h"
#include "tests/support/quick_timings.h"
#include "tests/support/shown_dialog.h"
#include "tests/support/update_through_window.h"
#include "tests/support/virtual_unit.h"
#include "tests/support/watched_ports.h"
#include "widgets/colors.h"

namespace kvx {

// Generous: far over any wait of the window, even the designed ones.
constexpr int kWaitMs = 10000;

// The main window with the real serial port, the system's port list and the
// virtual unit listed first, as the run command starts it. Boxes are
// recorded.
class UnitWindowTest : public testing::Test, protected MainWindowWidgets {
 protected:
  std::optional<sim::VirtualUnit> unit;
  WatchedPorts port;
  SystemPortList ports;
  FakeDesktop desktop;
  PolishSharedWords shared_words;
  std::unique_ptr<MainWindow> main;
  // The waits the window is built with: small ones, so that no test waits
  // the designed times; a test may set its own before Start.
  Timings timings = QuickTimings();

  void SetUp() override {
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
  }

  void TearDown() override {
    main.reset();
    UnsetPorts();
  }

  // extra_ports are listed after the unit, ':'-separated.
  void Start(const QString& extra_ports = {}, QSettings* settings = nullptr) {
    QString list = QString::fromStdString(unit->port_path());
    if (!extra_ports.isEmpty()) list += ':' + extra_ports;
    qputenv("KVX_PORTS", list.toUtf8());
    main = std::make_unique<MainWindow>(port.Maker(), ports, desktop, settings, timings);
    main->show();
    FindWidgets(*main);
  }

  // The window's controls as one value, for tables of cases.
  MainWindowWidgets& widgets() { return *this; }

  static void UnsetPorts() { qunsetenv("KVX_PORTS"); }

  void ConnectToUnit() {
    Start();
    QTest::mouseClick(startButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
    // The LEDs, outputs and inputs are read next: the line is the test's
    // once that is answered.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  }

  // A firmware file, written to a folder of the test's own.
  QString WriteFirmware(const Bytes& file) {
    QString path = dir_.filePath("update.kvx");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    return path;
  }

  // STOP leaves the port open for the close wait: spins the event loop until
  // the port is closed.
  bool WaitForPortClosed() {
    return QTest::qWaitFor([&] { return !port.Connected(); }, kWaitMs);
  }

  // "Zmiana Firmware", then Plik with path and Start in the dialog shown;
  // returns once the dialog is closed.
  void UpdateFirmware(const QString& path) { UpdateThroughTheWindow(*main, firmwareButton, desktop, path); }

  // After a done update the window reads the unit back by itself: spins the
  // event loop until it is connected again, shows the version the unit now
  // runs, and has nothing more to ask.
  bool ReadBack(const QString& version) {
    return QTest::qWaitFor(
        [&] {
          return statusBox->text() == QStringLiteral("POŁĄCZONY") && firmwareVersionLabel->text() == version &&
                 main->connection().Idle();
        },
        kWaitMs);
  }

  uint64_t FramesTheUnitTook() {
    return unit->WithModel([](const sim::DeviceModel& model) { return model.frames_received(); });
  }

  // Spins the event loop until the unit has taken `more` frames more, as
  // the automatic reading sends them; false if they did not come.
  bool WaitForMoreFrames(uint64_t more) {
    const uint64_t target = FramesTheUnitTook() + more;
    return QTest::qWaitFor([&] { return FramesTheUnitTook() >= target; }, kWaitMs);
  }

  // Display 263 with dashes in digit 1; FAB and inputs 1 and 8 active.
  static void HoldDisplayAndInputs(sim::DeviceModel& model) {
    model.state().display = 0x0507;
    model.state().inputs = 0x0181;
  }
  static void HoldDisplay(sim::DeviceModel& model) { model.state().display = 0x0507; }

  // What the window shows once it has read both of them.
  void ExpectDisplayAndInputsShown() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "263"; }, kWaitMs));
    EXPECT_EQ(digit1Box->currentIndex(), 1);
    const auto red = [](const QWidget* panel) { return ColorOf(panel, ColorRole::kPanel) == kOnColor; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return red(fabInputPanel) && red(inputPanel1) && red(inputPanel8); }, kWaitMs));
    EXPECT_EQ(ColorOf(inputPanel2, ColorRole::kPanel), kOffColor);
  }

  Bytes UnitImage() {
    return unit->WithModel([](const sim::DeviceModel& model) { return model.image(); });
  }

  // What the unit stores of a payload: whole blocks, the last one padded.
  static Bytes PaddedToBlocks(Bytes payload) {
    payload.resize((payload.size() + 127) / 128 * 128, 0xFF);
    return payload;
  }

 private:
  QTemporaryDir dir_;
};

}  // namespace kvx
