// The double must behave as the real ports do where the window can tell,
// or the widget tests would pass against a port that does not exist.
#include "tests/support/fake_com_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/fake_port_list.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ComPortError& failure) {
    return failure.what();
  }
  return "no failure";
}

TEST(FakeComPort, MakesOnePortPerNameAndFailsToOpenAsTheRealOneDoes) {
  FakeComPort line;
  EXPECT_EQ(line.PortName(), "");
  const PortMaker make = line.Maker();
  std::unique_ptr<ComPort> first = make("/dev/pts/7");
  EXPECT_EQ(line.PortName(), "/dev/pts/7");
  EXPECT_FALSE(line.Connected()) << "making a port opens nothing";
  first->Open();
  EXPECT_TRUE(line.Connected());

  line.MarkFailing("/dev/ttyUSB9");
  std::unique_ptr<ComPort> missing = make("/dev/ttyUSB9");
  EXPECT_EQ(FailureOf([&] { missing->Open(); }), "Unable to open com port (Error: 2)");
  EXPECT_FALSE(line.Connected());

  line.open_failure = 16;
  std::unique_ptr<ComPort> busy = make("/dev/pts/8");
  EXPECT_EQ(FailureOf([&] { busy->Open(); }), "Unable to open com port (Error: 16)");
  EXPECT_FALSE(busy->IsOpen());
  EXPECT_EQ(line.open_calls, 3);
}

TEST(FakeComPort, RecordsWritesAndRefusesThemWhileClosed) {
  FakeComPort line;
  std::unique_ptr<ComPort> port = line.Maker()("COM3");
  EXPECT_THROW(port->Write("\x01"), ComPortError);
  port->Open();
  port->Write(Wire("01 03 00 64 00 01 C5 D5"));
  port->Write(Wire("00"));
  EXPECT_EQ(line.written, (QList<QByteArray>{Wire("01 03 00 64 00 01 C5 D5"), Wire("00")}));
}

// Bytes that come while a handler processes events are pushed after it
// returns, all of them and in order, never into the running handler.
TEST(FakeComPort, PushesBytesOneHandlerAtATimeInOrder) {
  FakeComPort line;
  std::unique_ptr<ComPort> port = line.Maker()("COM3");
  line.Receive("lost");  // closed: nothing arrives
  port->Open();
  QByteArray received;
  int depth = 0;
  int deepest = 0;
  int events = 0;
  QObject::connect(port.get(), &ComPort::Received, [&](const QByteArray& bytes) {
    deepest = std::max(deepest, ++depth);
    ++events;
    received += bytes;
    if (events == 1) {
      line.Receive("CD");
      line.Receive("EF");
    }
    --depth;
  });
  line.Receive("AB");
  EXPECT_EQ(received, "ABCDEF");
  EXPECT_EQ(events, 2);
  EXPECT_EQ(deepest, 1);
}

TEST(FakeComPort, LosingTheLineClosesThenReportsOnce) {
  FakeComPort line;
  std::unique_ptr<ComPort> port = line.Maker()("COM3");
  QStringList lost;
  bool connected_when_reported = true;
  QObject::connect(port.get(), &ComPort::Lost, [&](const QString& message) {
    connected_when_reported = port->IsOpen();
    lost << message;
  });
  line.LoseLine("gone");  // closed: nothing to lose
  port->Open();
  line.LoseLine("adapter pulled");
  line.LoseLine("adapter pulled");
  EXPECT_EQ(lost, QStringList{"adapter pulled"});
  EXPECT_FALSE(connected_when_reported);
  EXPECT_EQ(line.close_calls, 0) << "a lost line is no Close call";
}

// g++ 12 sees the list copied from a disengaged optional as maybe
// uninitialised here, though the copy is never made.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
TEST(FakePortList, ListsWhatTheTestSets) {
  FakePortList ports;
  EXPECT_EQ(ports.List(), std::vector<PortEntry>{});
  ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}};
  EXPECT_EQ(ports.List(), (std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}}));
  ports.ports.reset();
  EXPECT_FALSE(ports.List().has_value());
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace kvx
