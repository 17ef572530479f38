// A network port connects in the background: the session is opening
// meanwhile, requests given then wait for the line, and STOP, another port
// or a connect that fails or takes too long end it, each reported once.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <chrono>
#include <exception>
#include <string>
#include <vector>

#include "registers/register_map.h"
#include "session/guarded.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "tests/support/failure_log.h"
#include "tests/support/hanging_listener.h"
#include "tests/support/hex.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

// An upper bound only: qWaitFor returns as soon as its condition holds, so a passing test does not
// wait this long.
constexpr int kPatienceMs = 10000;

// Long enough that no connect here runs out unless a test means it to.
Timings Patient() {
  Timings timings;
  // Six times kPatienceMs, so a connect that hangs by mistake fails the test's own wait before a
  // time-out can reach the failure log.
  timings.connect_timeout = std::chrono::milliseconds(60000);
  return timings;
}

class NetworkConnectTest : public testing::Test {
 protected:
  // Fixture members outlive the Session each test body creates, so the listener and the log are
  // still there while the session closes.
  HangingListener hanging;
  FailureLog log;
};

TEST_F(NetworkConnectTest, AHangingConnectLeavesTheSessionOpeningUntilStop) {
  Session session(MakePort, log, Patient());
  std::vector<ConnectionState> states;
  // Connected before Open, so that the first change to kOpening is recorded as well.
  QObject::connect(&session, &Session::StateChanged, &session, [&](ConnectionState state) { states.push_back(state); });
  session.SwitchPort(hanging.Name());
  session.Open();
  EXPECT_EQ(session.State(), ConnectionState::kOpening);
  EXPECT_FALSE(session.IsOpen());
  // START again while connecting changes nothing.
  session.Open();
  EXPECT_EQ(session.State(), ConnectionState::kOpening);

  session.Close();
  EXPECT_EQ(session.State(), ConnectionState::kClosed);
  // The whole sequence is compared: a state signalled again by the second Open would show up as an
  // extra element.
  EXPECT_EQ(states, (std::vector{ConnectionState::kOpening, ConnectionState::kClosed}));
  EXPECT_TRUE(log.failures.empty());
}

TEST_F(NetworkConnectTest, AnotherPortChosenWhileConnectingCancelsTheConnect) {
  Session session(MakePort, log, Patient());
  session.SwitchPort(hanging.Name());
  session.Open();
  ASSERT_EQ(session.State(), ConnectionState::kOpening);
  // From kOpening a switch ends in kClosed with the new name stored, and no connect to it is
  // started. An open line behaves differently: it goes on to kOpening by itself.
  session.SwitchPort(hanging.Name("rfc2217"));
  EXPECT_EQ(session.State(), ConnectionState::kClosed);
  EXPECT_EQ(session.PortName(), hanging.Name("rfc2217"));
  EXPECT_TRUE(log.failures.empty());
}

TEST_F(NetworkConnectTest, AConnectThatTakesTooLongIsReportedAsTimedOut) {
  Timings timings;
  timings.connect_timeout = std::chrono::milliseconds(200);
  Session session(MakePort, log, timings);
  session.SwitchPort(hanging.Name());
  session.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.failures.empty(); }, kPatienceMs));
  // 110 is ETIMEDOUT on Linux. Comparing the whole vector also proves that there is just one
  // report.
  EXPECT_EQ(log.failures, std::vector<std::string>{"Unable to open com port (Error: 110)"});
  EXPECT_EQ(session.State(), ConnectionState::kClosed);
}

TEST(NetworkConnect, ARefusedConnectIsReportedOnceAndLeavesTheSessionClosed) {
  FailureLog log;
  Session session(MakePort, log, Patient());
  // Nothing normally listens on port 1 of the loopback address, so the system refuses the connect
  // without delay; 111 below is ECONNREFUSED.
  session.SwitchPort(QStringLiteral("tcp://127.0.0.1:1"));
  session.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !log.failures.empty(); }, kPatienceMs));
  // Keeps the event loop running a little longer, so that a second report would be in the log
  // before it is compared.
  QTest::qWait(50);
  EXPECT_EQ(log.failures, std::vector<std::string>{"Unable to open com port (Error: 111)"});
  EXPECT_EQ(session.State(), ConnectionState::kClosed);
}

// An open line moved to a network port: the session is opening until the
// new port has connected.
TEST(NetworkConnect, AnOpenLineMovedToANetworkPortOpensAgainInTheBackground) {
  QTcpServer first;
  QTcpServer second;
  ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
  ASSERT_TRUE(second.listen(QHostAddress::LocalHost, 0));
  FailureLog log;
  Session session(MakePort, log, Patient());
  session.SwitchPort(QStringLiteral("tcp://127.0.0.1:%1").arg(first.serverPort()));
  session.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.IsOpen(); }, kPatienceMs));
  // No Open follows: the switch itself reopens a session that was open. The state is checked
  // before events run again, when the new connect cannot have been reported yet.
  session.SwitchPort(QStringLiteral("tcp://127.0.0.1:%1").arg(second.serverPort()));
  EXPECT_EQ(session.State(), ConnectionState::kOpening);
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.IsOpen(); }, kPatienceMs));
  // The system can complete the connection before the server object has handled its own event, so
  // the server's side needs a separate wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.hasPendingConnections(); }, kPatienceMs));
  EXPECT_TRUE(log.failures.empty());
}

// kvxctl asks at once: the request goes out once the line is there.
TEST(NetworkConnect, ARequestGivenWhileConnectingGoesOutOnceConnected) {
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  FailureLog log;
  Session session(MakePort, log, Patient());
  session.SwitchPort(QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort()));
  session.Open();
  // If the line were open already, the test would no longer show that a request waits for it.
  ASSERT_EQ(session.State(), ConnectionState::kOpening);
  UnitReply* reply = session.Send(UnitRequest::Read(BusAddress(1), kDeviceRegister, kOneRegister));
  // Attaching the spy after Send is early enough, because the line is still connecting and the
  // request has not been written.
  QSignalSpy written(reply, &UnitReply::Written);

  ASSERT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kPatienceMs));
  QTcpSocket* peer = server.nextPendingConnection();
  QByteArray heard;
  QObject::connect(peer, &QTcpSocket::readyRead, peer, [&] { heard += peer->readAll(); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 8; }, kPatienceMs));
  // A Modbus RTU read: address 01, function 03, register 00 64, count 00 01, then the CRC with its
  // low byte first. That makes the eight bytes waited for above.
  EXPECT_EQ(ToHex(ToBytes(heard)), "01 03 00 64 00 01 C5 D5");
  EXPECT_EQ(session.State(), ConnectionState::kOpen);
  EXPECT_EQ(written.size(), 1);
  EXPECT_TRUE(log.failures.empty());
}

}  // namespace
}  // namespace kvx
