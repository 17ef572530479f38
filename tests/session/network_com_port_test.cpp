// The network port against a listening socket of the test's own on
// 127.0.0.1, where ser2net would be: the bytes on the wire both ways, the
// Telnet side of RFC 2217, and a connection that goes away.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <memory>

#include "session/any_com_port.h"
#include "session/network_com_port.h"
#include "tests/support/hex.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 5000;

class NetworkComPortTest : public testing::Test {
 protected:
  QTcpServer server;
  QTcpSocket* peer = nullptr;  // the server's side of the connection
  QByteArray heard;            // what the peer received
  QByteArray taken;            // what the port delivered

  void SetUp() override { ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0)); }

  QString Name(const char* scheme) const { return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort()); }

  void OpenOn(ComPort& port, const char* scheme) {
    QObject::connect(&port, &ComPort::RxChar, &port, [&port, this](int count) { taken += port.ReadStr(count); });
    port.SetPortName(Name(scheme));
    port.Open();
    ASSERT_TRUE(port.Connected());
    ASSERT_TRUE(server.waitForNewConnection(kPatienceMs));
    peer = server.nextPendingConnection();
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { heard += peer->readAll(); });
  }

  bool Heard(qsizetype bytes) {
    return QTest::qWaitFor([&] { return heard.size() >= bytes; }, kPatienceMs);
  }
};

TEST_F(NetworkComPortTest, RawTcpPassesTheBytesAsTheyAre) {
  NetworkComPort port;
  OpenOn(port, "tcp");
  const QByteArray frame = ToQByteArray(FromHex("01 FF 03 00 FF FF"));
  port.WriteStr(frame);
  ASSERT_TRUE(Heard(frame.size()));
  EXPECT_EQ(heard, frame);

  peer->write(ToQByteArray(FromHex("01 03 02 FF FF B9 F4")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() >= 7; }, kPatienceMs));
  EXPECT_EQ(ToHex(ToBytes(taken)), "01 03 02 FF FF B9 F4");
}

TEST_F(NetworkComPortTest, Rfc2217SetsTheLineAndEscapesIac) {
  NetworkComPort port;
  OpenOn(port, "rfc2217");
  const Bytes opening = TelnetCodec().Opening();
  ASSERT_TRUE(Heard(static_cast<qsizetype>(opening.size())));
  EXPECT_EQ(ToHex(ToBytes(heard)), ToHex(opening));
  heard.clear();

  port.WriteStr(ToQByteArray(FromHex("01 FF 02")));
  ASSERT_TRUE(Heard(4));
  EXPECT_EQ(ToHex(ToBytes(heard)), "01 FF FF 02");
  heard.clear();

  // The server's negotiation is answered, its COM-PORT answer dropped, and
  // a doubled IAC split across two writes is one data byte.
  peer->write(ToQByteArray(FromHex("FF FB 03 FF FA 2C 65 00 01 C2 00 FF F0 0A FF")));
  peer->flush();
  ASSERT_TRUE(Heard(3));
  EXPECT_EQ(ToHex(ToBytes(heard)), "FF FD 03");
  peer->write(ToQByteArray(FromHex("FF 0B")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() >= 3; }, kPatienceMs));
  EXPECT_EQ(ToHex(ToBytes(taken)), "0A FF 0B");
}

TEST_F(NetworkComPortTest, AConnectionThatGoesAwayIsOneLineLost) {
  AnyComPort port;
  QSignalSpy lost(&port, &ComPort::LineLost);
  OpenOn(port, "tcp");
  peer->abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, kPatienceMs));
  QTest::qWait(100);
  EXPECT_EQ(lost.size(), 1);
  EXPECT_EQ(lost.front().front().toString(), "Connection lost on network port " + Name("tcp"));
  EXPECT_FALSE(port.Connected());
  EXPECT_THROW(port.WriteStr("x"), ComPortError);
}

struct OpenFailureCase {
  const char* name;
  const char* port_name;
  const char* says;
};

class NetworkOpenFailure : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(NetworkOpenFailure, SaysWhyAndStaysClosed) {
  AnyComPort port;
  port.SetPortName(GetParam().port_name);
  std::string said;
  try {
    port.Open();
  } catch (const ComPortError& failure) {
    said = failure.what();
  }
  EXPECT_EQ(said, GetParam().says);
  EXPECT_FALSE(port.Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkOpenFailure,
    testing::Values(OpenFailureCase{"refused", "tcp://127.0.0.1:1", "Unable to open com port (Error: 111)"},
                    OpenFailureCase{"no_port_number", "rfc2217://127.0.0.1",
                                    "Unable to open network port rfc2217://127.0.0.1: expected tcp://HOST:PORT or "
                                    "rfc2217://HOST:PORT"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
