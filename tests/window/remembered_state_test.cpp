// The port, the address, the traffic view and the window's place, kept from
// one start to the next in a settings file of the test's own.
#include <QFile>
#include <QTemporaryDir>

#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

// Starts the window on a settings file in a temporary folder and checks what it takes from it.
// Restart closes the window that is running, if there is one, and opens the next on the same path,
// while WriteFile can put a prepared text there first. ExpectStartOn then compares the widgets,
// the port object and the window's place with what the file should give.
class RememberedStateTest : public WindowTest {
 protected:
  QTemporaryDir dir;
  QString file = dir.filePath("kvx.conf");

  // A start on the settings file, as far as the window can tell a restart.
  MainWindow& Restart() {
    if (main) main->close();
    // The window goes before the settings are replaced: it was started on a pointer into
    // settings_, and emplace destroys the object there.
    main.reset();
    settings_.emplace(file, QSettings::IniFormat);
    return Start(&*settings_);
  }

  void WriteFile(const QByteArray& text) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
  }

  void ExpectStartOn(const QString& port_name, const QString& address, bool traffic_view, QPoint place) {
    EXPECT_EQ(portBox->currentText(), port_name);
    EXPECT_EQ(port.PortName(), port_name);
    EXPECT_EQ(addressBox->text(), address);
    EXPECT_EQ(trafficViewBox->isChecked(), traffic_view);
    EXPECT_EQ(trafficGroup->isVisible(), traffic_view);
    EXPECT_EQ(main->pos(), place);
  }

  void ExpectStartOnTheDefaults() { ExpectStartOn("COM1", "1", false, QPoint(178, 125)); }

 private:
  std::optional<QSettings> settings_;
};

TEST_F(RememberedStateTest, ARestartKeepsThePortTheAddressTheTrafficViewAndThePlace) {
  Restart();
  ExpectStartOnTheDefaults();
  portBox->setCurrentIndex(1);
  // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
  // itself.
  emit portBox->activated(1);
  Reactivate(*main);
  Connect();
  TypeInto(addressBox, "9");
  // Leaving the address box is what applies the typed 9.
  readModeButton->setFocus();
  Click(trafficViewBox);
  main->move(300, 200);

  Restart();
  ExpectStartOn("COM3", "9", true, QPoint(300, 200));
  Connect();
  EXPECT_EQ(AddressOnTheWire(), 9);
}

TEST_F(RememberedStateTest, APortNoLongerListedLeavesTheFirstPortChosen) {
  WriteFile("[connection]\nport=COM7\naddress=4\n");
  Restart();
  EXPECT_EQ(portBox->currentText(), "COM1");
  EXPECT_EQ(port.PortName(), "COM1");
  // The address comes from the same file, so one unusable key does not discard the others.
  EXPECT_EQ(addressBox->text(), "4");
}

TEST_F(RememberedStateTest, ABrokenOrStrangeFileNeverStopsTheStart) {
  // An address of 300 or -1 falls back to 1, and a place at -5000, -5000 to 178, 125. The first
  // text begins with a zero byte, so its length is given.
  const QByteArray files[] = {
      QByteArray("\x00\xFF\xFE[[[=\n\x01garbage", 17),
      "[connection]\nport=\naddress=abc\n[window]\ntraffic_view=maybe\nposition=here\n",
      "[connection]\naddress=300\n[window]\nposition=@Point(-5000 -5000)\n",
      "[connection]\naddress=-1\n",
  };
  for (const QByteArray& text : files) {
    SCOPED_TRACE(text.toStdString());
    WriteFile(text);
    Restart();
    ExpectStartOnTheDefaults();
    EXPECT_TRUE(Boxes().isEmpty());
  }
}

TEST_F(RememberedStateTest, AMissingFileIsWrittenAtTheFirstClose) {
  Restart();
  ExpectStartOnTheDefaults();
  main->close();
  EXPECT_TRUE(QFile::exists(file));
}

}  // namespace
}  // namespace kvx
