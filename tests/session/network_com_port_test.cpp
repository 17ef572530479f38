// The network port against a listening socket of the test's own on
// 127.0.0.1, where ser2net would be: the bytes on the wire both ways, the
// Telnet side of RFC 2217, and a connection that goes away.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <memory>

#include "link/telnet_codec.h"
#include "session/port_maker.h"
#include "tests/session/notifier_activations.h"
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

  QString Name(const char* scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(server.serverPort());
  }

  // The port of the scheme, open, with what it pushes taken.
  std::unique_ptr<ComPort> OpenOn(const char* scheme) {
    std::unique_ptr<ComPort> port = MakePort(Name(scheme));
    QObject::connect(port.get(), &ComPort::Received, port.get(), [this](const QByteArray& bytes) { taken += bytes; });
    port->Open();
    // It connects in the background.
    EXPECT_TRUE(QTest::qWaitFor([&] { return port->IsOpen(); }, kPatienceMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, kPatienceMs));
    peer = server.nextPendingConnection();
    QObject::connect(peer, &QTcpSocket::readyRead, peer, [this] { heard += peer->readAll(); });
    return port;
  }
  bool Heard(qsizetype bytes) {
    return QTest::qWaitFor([&] { return heard.size() >= bytes; }, kPatienceMs);
  }
};

TEST_F(NetworkComPortTest, RawTcpPassesTheBytesAsTheyAre) {
  const std::unique_ptr<ComPort> port = OpenOn("tcp");
  const QByteArray frame = ToQByteArray(FromHex("01 FF 03 00 FF FF"));
  port->Write(frame);
  ASSERT_TRUE(Heard(frame.size()));
  EXPECT_EQ(heard, frame);

  peer->write(ToQByteArray(FromHex("01 03 02 FF FF B9 F4")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() >= 7; }, kPatienceMs));
  EXPECT_EQ(ToHex(ToBytes(taken)), "01 03 02 FF FF B9 F4");
}

TEST_F(NetworkComPortTest, Rfc2217SetsTheLineAndEscapesIac) {
  const std::unique_ptr<ComPort> port = OpenOn("rfc2217");
  const Bytes opening = TelnetCodec().Opening();
  ASSERT_TRUE(Heard(static_cast<qsizetype>(opening.size())));
  EXPECT_EQ(ToHex(ToBytes(heard)), ToHex(opening));
  heard.clear();

  port->Write(ToQByteArray(FromHex("01 FF 02")));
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

// As on a serial port: what comes while a handler processes events is
// pushed after it returns, all of it, in order, never into the handler.
TEST_F(NetworkComPortTest, BytesThatArriveWhileAHandlerProcessesEventsAreAllPushedInOrder) {
  const std::unique_ptr<ComPort> port = OpenOn("tcp");
  int depth = 0;
  int deepest = 0;
  int pushes = 0;
  QObject::connect(port.get(), &ComPort::Received, port.get(), [&](const QByteArray&) {
    deepest = std::max(deepest, ++depth);
    if (++pushes == 1) {
      // The port's notifier takes these in, but Qt raises no readyRead
      // for them while this handler runs.
      NotifierActivations activations;
      peer->write(ToQByteArray(FromHex("04 05 06")));
      peer->flush();
      EXPECT_TRUE(QTest::qWaitFor([&] { return activations.count > 0; }, kPatienceMs));
    }
    --depth;
  });
  peer->write(ToQByteArray(FromHex("01 02 03")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return taken.size() >= 6; }, kPatienceMs));
  EXPECT_EQ(ToHex(ToBytes(taken)), "01 02 03 04 05 06");
  EXPECT_EQ(deepest, 1);
}

TEST_F(NetworkComPortTest, AConnectionThatGoesAwayIsOneLineLost) {
  const std::unique_ptr<ComPort> port = OpenOn("tcp");
  QSignalSpy lost(port.get(), &ComPort::Lost);
  peer->abort();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lost.isEmpty(); }, kPatienceMs));
  QTest::qWait(100);
  EXPECT_EQ(lost.size(), 1);
  EXPECT_EQ(lost.front().front().toString(), "Connection lost on network port " + Name("tcp"));
  EXPECT_FALSE(port->IsOpen());
  EXPECT_THROW(port->Write("x"), ComPortError);
}

TEST(NetworkOpenFailure, ARefusedConnectIsToldWithItsErrorNumber) {
  const std::unique_ptr<ComPort> port = MakePort("tcp://127.0.0.1:1");
  QSignalSpy failed(port.get(), &ComPort::OpenFailed);
  QSignalSpy opened(port.get(), &ComPort::Opened);
  port->Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, kPatienceMs));
  EXPECT_EQ(failed.size(), 1);
  EXPECT_EQ(failed.front().front().toInt(), 111);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_FALSE(port->IsOpen());
  EXPECT_FALSE(port->IsOpening());
}

TEST(NetworkOpenFailure, ANameWithoutAPortNumberIsRefusedAtOnce) {
  const std::unique_ptr<ComPort> port = MakePort("rfc2217://127.0.0.1");
  std::string said;
  try {
    port->Open();
  } catch (const ComPortError& failure) {
    said = failure.what();
  }
  EXPECT_EQ(said,
            "Unable to open network port rfc2217://127.0.0.1: expected tcp://HOST:PORT or "
            "rfc2217://HOST:PORT");
  EXPECT_FALSE(port->IsOpen());
  EXPECT_FALSE(port->IsOpening());
}

}  // namespace
}  // namespace kvx
