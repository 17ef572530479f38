// The updater's progress as the window's dialog and kvxctl show it, on a
// fake line whose bootloader takes every block.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

#include "bootloader/boot_frame.h"
#include "session/firmware_updater.h"
#include "session/session.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/failure_log.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/quick_timings.h"

namespace kvx {
namespace {

// The time left counts the pauses still to come: with the blocks all in,
// the technician still waits the pause before the end frame and the last.
TEST(FirmwareUpdaterTest, TheTimeLeftAtTheLastBlockHoldsThePausesToCome) {
  FakeComPort port;
  FailureLog failures;
  Timings timings = QuickTimings();
  timings.end_pause = std::chrono::milliseconds(300);
  timings.release_pause = std::chrono::milliseconds(200);
  Session session(port.Maker(), failures, timings);
  session.Open();
  port.on_write = [&port](const QByteArray& frame) {
    if (frame.size() < 2 || frame.at(0) != 'M' || static_cast<uint8_t>(frame.at(1)) != kBootDataBlock) return;
    QTimer::singleShot(1, [&port] { port.Receive(QByteArray(1, static_cast<char>(kBootAck))); });
  };
  FirmwareUpdater updater(session, failures);
  std::vector<UpdateProgress> seen;
  QObject::connect(&updater, &FirmwareUpdater::Progressed, [&](const UpdateProgress& p) { seen.push_back(p); });
  QSignalSpy released(&updater, &FirmwareUpdater::Released);

  updater.Start(FirmwareFileOf(PayloadOf(3 * 128)));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !released.isEmpty(); }, 20000));
  ASSERT_FALSE(seen.empty());
  const UpdateProgress& last = seen.back();
  EXPECT_EQ(last.blocks_acknowledged, last.blocks);
  ASSERT_TRUE(last.seconds_left.has_value());
  // No block left: exactly the end pause and the release pause.
  EXPECT_DOUBLE_EQ(*last.seconds_left, 0.5);
  for (const UpdateProgress& p : seen) {
    if (p.seconds_left) {
      EXPECT_GE(*p.seconds_left, 0.5 - 1e-9) << p.blocks_acknowledged;
    }
  }
  EXPECT_TRUE(failures.failures.empty());
}

}  // namespace
}  // namespace kvx
