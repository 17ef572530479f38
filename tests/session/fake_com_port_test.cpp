// The double must behave as SerialComPort does where the window can tell,
// or the widget tests would pass against a port that does not exist.
#include "tests/support/fake_com_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

TEST(FakeComPort, SwitchesPortsWhileOpenAsTheRealOneDoes) {
  FakeComPort port;
  EXPECT_EQ(port.PortName(), "COM1");
  port.SetPortName("/dev/pts/7");
  EXPECT_FALSE(port.Connected()) << "naming a closed port opens nothing";
  port.Open();
  port.SetPortName("/dev/pts/8");
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.open_calls, 2);
  EXPECT_EQ(port.close_calls, 1);

  port.MarkFailing("/dev/ttyUSB9");
  EXPECT_EQ(FailureOf([&] { port.SetPortName("/dev/ttyUSB9"); }),
            "Unable to open com port (Error: 2)");
  EXPECT_FALSE(port.Connected());

  port.open_failure = 16;
  port.SetPortName("/dev/pts/7");
  EXPECT_EQ(FailureOf([&] { port.Open(); }), "Unable to open com port (Error: 16)");
  EXPECT_FALSE(port.Connected());
}

TEST(FakeComPort, RecordsWritesAndRefusesThemWhileClosed) {
  FakeComPort port;
  EXPECT_THROW(port.WriteStr("\x01"), ComPortError);
  port.Open();
  port.WriteStr(Wire("01 03 00 64 00 01 C5 D5"));
  port.WriteStr(Wire("00"));
  EXPECT_EQ(port.written, (QList<QByteArray>{Wire("01 03 00 64 00 01 C5 D5"), Wire("00")}));
}

TEST(FakeComPort, AnnouncesBytesOneHandlerAtATime) {
  FakeComPort port;
  port.Receive("lost");  // closed: nothing arrives
  port.Open();
  QByteArray received;
  int depth = 0;
  int deepest = 0;
  int events = 0;
  QObject::connect(&port, &ComPort::RxChar, [&](int count) {
    deepest = std::max(deepest, ++depth);
    ++events;
    received += port.ReadStr(count);
    if (events == 1) port.Receive("CD");  // arrives while the handler processes events
    --depth;
  });
  port.Receive("AB");
  EXPECT_EQ(received, "ABCD");
  EXPECT_EQ(events, 2);
  EXPECT_EQ(deepest, 1);
}

TEST(FakeComPort, LosingTheLineClosesThenReportsOnce) {
  FakeComPort port;
  QStringList lost;
  bool connected_when_reported = true;
  QObject::connect(&port, &ComPort::LineLost, [&](const QString& message) {
    connected_when_reported = port.Connected();
    lost << message;
  });
  port.LoseLine("gone");  // closed: nothing to lose
  port.Open();
  port.LoseLine("adapter pulled");
  port.LoseLine("adapter pulled");
  EXPECT_EQ(lost, QStringList{"adapter pulled"});
  EXPECT_FALSE(connected_when_reported);
  EXPECT_EQ(port.close_calls, 0) << "a lost line is no Close call";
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
