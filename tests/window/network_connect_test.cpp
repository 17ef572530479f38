// START on a network port: the window stays drawn and takes clicks while
// the port connects, START waits for the connect to end, STOP or another
// port cancel it, and a connect that fails is reported as a port that
// would not open.
#include <QAbstractItemView>
#include <QTcpServer>
#include <QTcpSocket>
#include <chrono>

#include "connection/port_box_text.h"
#include "connection/port_list_dialog.h"
#include "session/port_maker.h"
#include "tests/support/hanging_listener.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

class NetworkConnectWindowTest : public WindowTest {
 protected:
  HangingListener hanging;

  // The window on real ports, the hanging listener's two names listed.
  void StartOnTheNetwork(const std::vector<PortEntry>& listed) {
    ports.ports = listed;
    main = std::make_unique<MainWindow>(MakePort, ports, desktop, nullptr, timings);
    main->show();
    FindWidgets(*main);
  }
  void StartHanging() {
    timings.connect_timeout = std::chrono::milliseconds(60000);
    StartOnTheNetwork({{hanging.Name(), hanging.Name()}, {hanging.Name("rfc2217"), hanging.Name("rfc2217")}});
  }
  void ChoosePort(int index) {
    portBox->setCurrentIndex(index);
    emit portBox->activated(index);
  }
};

TEST_F(NetworkConnectWindowTest, ClicksAreTakenWhileAPortConnectsAndStopCancelsIt) {
  StartHanging();
  Click(startButton);
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_EQ(statusBox->text(), QStringLiteral("ROZŁĄCZONY"));

  // "COM?" opens its list at once; the port connecting stays chosen.
  Click(portListButton);
  EXPECT_TRUE(main->findChild<PortListDialog*>()->isVisible());
  EXPECT_FALSE(startButton->isEnabled());

  Click(stopButton);
  ExpectDisconnected();
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(NetworkConnectWindowTest, AnotherPortChosenWhileConnectingCancelsTheConnect) {
  StartHanging();
  Click(startButton);
  ASSERT_FALSE(startButton->isEnabled());
  ChoosePort(1);
  ExpectDisconnected();
  Click(startButton);
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(NetworkConnectWindowTest, AConnectThatTakesTooLongIsReportedAsToday) {
  timings.connect_timeout = std::chrono::milliseconds(200);
  StartOnTheNetwork({{hanging.Name(), hanging.Name()}});
  Click(startButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes().isEmpty(); }, kWaitMs));
  EXPECT_EQ(Boxes(), QStringList{"error: Unable to open com port (Error: 110)"});
  ExpectDisconnected();
}

// Port 1 of the loopback: nothing a test runs listens there.
TEST_F(NetworkConnectWindowTest, ARefusedConnectSaysNothingListens) {
  const QString name = QStringLiteral("tcp://127.0.0.1:1");
  StartOnTheNetwork({{name, name}});
  Click(startButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Boxes().isEmpty(); }, kWaitMs));
  EXPECT_EQ(Boxes().join('|').toStdString(),
            "error: Unable to open com port (Error: 111)\nPod adresem tcp://127.0.0.1:1 nic nie "
            "nasłuchuje. Uruchom na tym komputerze serwer portu szeregowego albo sprawdź nazwę "
            "hosta i numer portu.");
  ExpectDisconnected();
}

TEST_F(NetworkConnectWindowTest, OnceConnectedTheUnitIsRead) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString name = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());
  StartOnTheNetwork({{name, name}});
  Click(startButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == QStringLiteral("POŁĄCZONY"); }, kWaitMs));
  ExpectConnected();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kWaitMs));
  QTcpSocket* peer = server.nextPendingConnection();
  QByteArray heard;
  QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] { heard += peer->readAll(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 8; }, kWaitMs));
  EXPECT_TRUE(IsVersionRead(heard.left(8)));
}

// The closed box is narrow: a network port shows its host and its port
// number whole, the tooltip its whole name.
TEST_F(NetworkConnectWindowTest, TheBoxShowsTheHostAndPortOfANetworkPort) {
  const QString name = QStringLiteral("rfc2217://127.0.0.1:4001");
  StartOnTheNetwork({{name, name}, {"COM1", "COM1"}});
  const PortBoxPainter* painter = portBox->findChild<PortBoxPainter*>();
  ASSERT_NE(painter, nullptr);
  EXPECT_TRUE(painter->ShownText().endsWith(QStringLiteral(":4001")));
  EXPECT_TRUE(painter->ShownText().startsWith(QStringLiteral("1"))) << painter->ShownText().toStdString();
  EXPECT_EQ(portBox->toolTip(), name);
  // The list is wide enough for every whole name.
  EXPECT_GE(portBox->view()->minimumWidth(), portBox->fontMetrics().horizontalAdvance(name));
  ChoosePort(1);
  EXPECT_EQ(painter->ShownText(), "COM1");
}

struct BoxTextCase {
  const char* name;
  const char* port_name;
  const char* wide;  // shown where there is room
};

class PortBoxTextTest : public testing::TestWithParam<BoxTextCase> {};

TEST_P(PortBoxTextTest, ThePortNumberIsReadWholeAtAnyWidth) {
  const QFontMetrics metrics(QApplication::font());
  const QString port_name = QString::fromUtf8(GetParam().port_name);
  EXPECT_EQ(PortBoxText(port_name, metrics, 1000), QString::fromUtf8(GetParam().wide));
  const QString wide = QString::fromUtf8(GetParam().wide);
  const QString port = wide.mid(wide.lastIndexOf(QLatin1Char(':')));
  const int narrow = metrics.horizontalAdvance(wide) / 2;
  const QString shown = PortBoxText(port_name, metrics, narrow);
  if (!port_name.contains(QStringLiteral("://"))) return;
  EXPECT_TRUE(shown.endsWith(port)) << shown.toStdString();
  EXPECT_LE(metrics.horizontalAdvance(shown), std::max(narrow, metrics.horizontalAdvance(QChar(0x2026) + port)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PortBoxTextTest,
                         testing::Values(BoxTextCase{"raw", "tcp://127.0.0.1:4001", "127.0.0.1:4001"},
                                         BoxTextCase{"rfc2217", "rfc2217://bench-server.local:4002",
                                                     "bench-server.local:4002"},
                                         BoxTextCase{"ipv6", "tcp://[::1]:4003", "[::1]:4003"},
                                         BoxTextCase{"serial", "/dev/ttyUSB0", "/dev/ttyUSB0"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
