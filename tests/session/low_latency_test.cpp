// The request for low latency as a serial port makes it on opening: given to
// the port maker, since a pseudo-terminal cannot grant it.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <vector>

#include "session/com_port.h"
#include "session/port_maker.h"
#include "sim/pseudo_terminal.h"
#include "tests/session/try_pseudo_terminal.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 5000;

struct GrantCase {
  const char* name;
  bool granted;
};

class LowLatencyTest : public testing::TestWithParam<GrantCase> {
 protected:
  void SetUp() override {
    std::string why_not;
    pty_ = TryPseudoTerminal(why_not);
    if (!pty_) GTEST_SKIP() << why_not;
  }

  QString Path() const { return QString::fromStdString(pty_->device_path()); }

  // Bytes written reach the other side: the port is in use either way.
  void ExpectTheLineWorks(ComPort& port) {
    port.Write(QByteArray("\x01\x03", 2));
    Bytes seen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const Bytes more = pty_->Read(std::chrono::milliseconds(10));
          seen.insert(seen.end(), more.begin(), more.end());
          return seen.size() >= 2;
        },
        kPatienceMs));
    EXPECT_EQ(seen, (Bytes{0x01, 0x03}));
  }

  std::unique_ptr<sim::PseudoTerminal> pty_;
};

#ifdef __linux__
TEST_P(LowLatencyTest, EachOpeningAsksOnceAndTheLineWorksWhateverTheAnswer) {
  std::vector<int> asked;
  const std::unique_ptr<ComPort> port = MakePortAskingLowLatency(Path(), [&](int fd) {
    asked.push_back(fd);
    return GetParam().granted;
  });
  EXPECT_TRUE(asked.empty()) << "asked before opening";
  port->Open();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_GE(asked[0], 0);
  ExpectTheLineWorks(*port);
  port->Close();
  EXPECT_EQ(asked.size(), 1u);
  port->Open();
  EXPECT_EQ(asked.size(), 2u);
  ExpectTheLineWorks(*port);
}

INSTANTIATE_TEST_SUITE_P(Driver, LowLatencyTest,
                         testing::Values(GrantCase{"granted", true}, GrantCase{"refused", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using DriverLowLatencyTest = LowLatencyTest;

// The driver itself: a pseudo-terminal has no such flag and refuses, and
// the port MakePort makes is used as it is.
TEST_F(DriverLowLatencyTest, APseudoTerminalRefusesAndTheLineStillWorks) {
  const std::unique_ptr<ComPort> port = MakePortAskingLowLatency(Path(), [](int fd) {
    const bool granted = AskDriverForLowLatency(fd);
    EXPECT_FALSE(granted);
    return granted;
  });
  port->Open();
  ExpectTheLineWorks(*port);
  const std::unique_ptr<ComPort> plain = MakePort(Path());
  port->Close();
  plain->Open();
  ExpectTheLineWorks(*plain);
}
#endif

}  // namespace
}  // namespace kvx
