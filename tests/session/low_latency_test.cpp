// The request for low latency as the port makes it on opening: through the
// port's seam, since a pseudo-terminal cannot grant it.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <optional>
#include <vector>

#include "session/com_port.h"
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
    port_.SetPortName(QString::fromStdString(pty_->slave_path()));
  }

  // Bytes written reach the other side: the port is in use either way.
  void ExpectTheLineWorks() {
    port_.WriteStr(QByteArray("\x01\x03", 2));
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
  SerialComPort port_;
};

#ifdef __linux__
TEST_P(LowLatencyTest, EachOpeningAsksOnceAndReportsTheDriversWord) {
  std::vector<int> asked;
  port_.SetLowLatencyRequest([&](int fd) {
    asked.push_back(fd);
    return GetParam().granted;
  });
  EXPECT_EQ(port_.LowLatencyGranted(), std::nullopt);
  port_.Open();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_GE(asked[0], 0);
  EXPECT_EQ(port_.LowLatencyGranted(), std::optional<bool>(GetParam().granted));
  ExpectTheLineWorks();
  port_.Close();
  EXPECT_EQ(port_.LowLatencyGranted(), std::nullopt);
  port_.Open();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(port_.LowLatencyGranted(), std::optional<bool>(GetParam().granted));
}

INSTANTIATE_TEST_SUITE_P(Driver, LowLatencyTest,
                         testing::Values(GrantCase{"granted", true}, GrantCase{"refused", false}),
                         [](const auto& info) { return std::string(info.param.name); });

using DriverLowLatencyTest = LowLatencyTest;

// Without a stand-in the driver itself is asked: a pseudo-terminal has no
// such flag and refuses, and the port is used as it is.
TEST_F(DriverLowLatencyTest, APseudoTerminalRefusesAndTheLineStillWorks) {
  port_.Open();
  EXPECT_EQ(port_.LowLatencyGranted(), std::optional<bool>(false));
  ExpectTheLineWorks();
}
#endif

}  // namespace
}  // namespace kvx
