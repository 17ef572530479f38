// The scan for units whose address nobody knows, on a fake line whose units
// answer from the addresses a test gives them.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "link/function_codes.h"
#include "link/request_frame.h"
#include "registers/register_map.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_scanner.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 20000;
// What the units on the line say of themselves: version 0.12, mode 1.
constexpr DeviceInfo kVersion12Vacuum{0x0C, 1, UnitMode::kVacuum};

class IgnoredFailures : public ExceptionSink {
 public:
  int count = 0;
  void HandleException(std::exception_ptr) override { ++count; }
};

bool IsDeviceRead(const QByteArray& frame) {
  return frame.size() == 8 && frame.mid(1, 5) == QByteArray("\x03\x00\x64\x00\x01", 5);
}

class UnitScannerTest : public testing::Test {
 protected:
  FakeComPort port;
  IgnoredFailures failures;
  Session session{port.Maker(), failures};
  UnitScanner scanner{session};
  QSignalSpy finished{&scanner, &UnitScanner::Finished};
  QSignalSpy silence{&session, &Session::SilenceChanged};
  std::vector<FoundUnit> found;
  std::vector<std::pair<int, int>> progress;  // asked, address
  // Units on the line, by address: version byte 0x0C (0.12), mode 1.
  std::set<int> units;

  void SetUp() override {
    session.Open();
    session.SetUnitAddress(BusAddress(1));
    QObject::connect(&scanner, &UnitScanner::UnitFound, [this](const FoundUnit& unit) { found.push_back(unit); });
    QObject::connect(&scanner, &UnitScanner::Progressed,
                     [this](int asked, int, int address) { progress.emplace_back(asked, address); });
    port.on_write = [this](const QByteArray& frame) {
      const int address = static_cast<uint8_t>(frame.at(0));
      if (!IsDeviceRead(frame) || !units.contains(address)) return;
      Bytes answer = {static_cast<uint8_t>(address), kReadHoldingRegisters, 0x02, 0x0C, 0x01};
      AppendCrc(answer);
      // From the line, not from inside the write.
      QTimer::singleShot(1, [this, answer] { port.Receive(ToQByteArray(answer)); });
    };
  }

  bool WaitForEnd() {
    return QTest::qWaitFor([&] { return !finished.isEmpty(); }, kPatienceMs);
  }

  std::vector<int> AddressesWritten() const {
    std::vector<int> addresses;
    for (const QByteArray& frame : port.written) addresses.push_back(static_cast<uint8_t>(frame.at(0)));
    return addresses;
  }
};

TEST_F(UnitScannerTest, AsksEachAddressOnceAndReportsThoseThatAnswer) {
  units = {3, 5};
  scanner.Start(1, 6);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finished.front().front().value<ScanEnd>(), ScanEnd::kDone);
  EXPECT_EQ(AddressesWritten(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  for (const QByteArray& frame : port.written) EXPECT_TRUE(IsDeviceRead(frame));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}));
  EXPECT_EQ(found, (std::vector<FoundUnit>{{BusAddress(3), kVersion12Vacuum}, {BusAddress(5), kVersion12Vacuum}}));
  // Silent addresses are expected in a scan: no "BRAK ODPOWIEDZI".
  EXPECT_TRUE(silence.isEmpty());
}

TEST_F(UnitScannerTest, ANamedRangeIsAskedFromItsFirstAddress) {
  units = {40};
  scanner.Start(38, 41);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(AddressesWritten(), (std::vector<int>{38, 39, 40, 41}));
  EXPECT_EQ(progress.front(), (std::pair<int, int>{1, 38}));
  EXPECT_EQ(found, (std::vector<FoundUnit>{{BusAddress(40), kVersion12Vacuum}}));
}

// Afterwards the session talks to its own unit as before: the same address
// and, for a request nobody answers, the same number of attempts.
TEST_F(UnitScannerTest, LeavesTheAddressAndAttemptsAsTheyWere) {
  session.SetUnitAddress(BusAddress(9));
  session.SetAttempts(2);
  units = {2};
  scanner.Start(1, 3);
  ASSERT_TRUE(WaitForEnd());
  port.written.clear();
  EXPECT_EQ(session.UnitAddress(), BusAddress(9));
  session.Send(UnitRequest::Read(session.UnitAddress(), kDeviceRegister, kOneRegister));
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() >= 2; }, kPatienceMs));
  EXPECT_EQ(AddressesWritten(), (std::vector<int>{9, 9}));
}

// Automatic reading that ran before runs after, at the session's own
// address; while the scan has the line no reading goes out.
TEST_F(UnitScannerTest, AutomaticReadingRunsOnAfterwardsAndWaitsMeanwhile) {
  QSignalSpy stopped(&session, &Session::AutoReadStopped);
  session.SetUnitAddress(BusAddress(4));
  session.StartAutoRead();
  // Counted as the scan ends: the reading may go out before the wait for
  // the end returns.
  qsizetype scanned = 0;
  QObject::connect(&scanner, &UnitScanner::Finished, [&] { scanned = port.written.size(); });
  scanner.Start(10, 20);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_TRUE(stopped.isEmpty());
  for (const QByteArray& frame : port.written.first(scanned)) EXPECT_TRUE(IsDeviceRead(frame));
  EXPECT_EQ(scanned, 11);
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() > scanned; }, kPatienceMs));
  EXPECT_EQ(static_cast<uint8_t>(port.written.at(scanned).at(0)), 4);
  EXPECT_FALSE(IsDeviceRead(port.written.at(scanned)));
}

TEST_F(UnitScannerTest, CancelEndsTheScanAndAsksNoFurther) {
  QObject::connect(&scanner, &UnitScanner::Progressed, [this](int asked, int, int) {
    if (asked == 3) QTimer::singleShot(0, &scanner, &UnitScanner::Cancel);
  });
  scanner.Start(1, 255);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finished.front().front().value<ScanEnd>(), ScanEnd::kCancelled);
  const qsizetype written = port.written.size();
  EXPECT_EQ(written, 3);
  QTest::qWait(200);
  EXPECT_EQ(port.written.size(), written);
}

TEST_F(UnitScannerTest, ALostLineEndsTheScan) {
  QObject::connect(&scanner, &UnitScanner::Progressed, [this](int asked, int, int) {
    if (asked == 2) QTimer::singleShot(0, [this] { port.LoseLine("gone"); });
  });
  scanner.Start(1, 255);
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(finished.front().front().value<ScanEnd>(), ScanEnd::kLineLost);
}

}  // namespace
}  // namespace kvx
