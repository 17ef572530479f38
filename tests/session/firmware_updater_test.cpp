// The updater's progress as the window's dialog and kvxctl show it, on a
// fake line whose bootloader takes every block, or none.
#include "session/firmware_updater.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <vector>

#include "bootloader/boot_frame.h"
#include "session/com_port.h"
#include "session/session.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/failure_log.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/quick_timings.h"

namespace kvx {
namespace {

bool IsDataBlock(const QByteArray& frame) {
  return frame.size() > 2 && frame.at(0) == 'M' && static_cast<uint8_t>(frame.at(1)) == kBootDataBlock;
}

// An updater on an open fake line, with the progress it told.
class FirmwareUpdaterTest : public testing::Test {
 protected:
  FakeComPort port;
  FailureLog failures;
  std::unique_ptr<Session> session;
  std::unique_ptr<FirmwareUpdater> updater;
  std::vector<UpdateProgress> seen;

  void Open(const Timings& timings) {
    session = std::make_unique<Session>(port.Maker(), failures, timings);
    session->Open();
    updater = std::make_unique<FirmwareUpdater>(*session);
    QObject::connect(updater.get(), &FirmwareUpdater::Progressed,
                     [this](const UpdateProgress& p) { seen.push_back(p); });
  }

  // Every data block is acknowledged.
  void TakeEveryBlock() {
    port.on_write = [this](const QByteArray& frame) {
      if (!IsDataBlock(frame)) return;
      QTimer::singleShot(1, [this] { port.Receive(QByteArray(1, static_cast<char>(kBootAck))); });
    };
  }
};

// The time left counts the pauses still to come: with the blocks all in,
// the technician still waits the pause before the end frame and the last,
// and the time left counts down through them, at the speed the blocks ended.
TEST_F(FirmwareUpdaterTest, TheTimeLeftCountsDownThroughThePausesToCome) {
  Timings timings = QuickTimings();
  timings.end_pause = std::chrono::milliseconds(300);
  timings.release_pause = std::chrono::milliseconds(200);
  timings.time_left_step = std::chrono::milliseconds(20);
  Open(timings);
  TakeEveryBlock();
  QSignalSpy released(updater.get(), &FirmwareUpdater::Released);

  updater->Start(FirmwareFileOf(PayloadOf(3 * 128)));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !released.isEmpty(); }, 20000));
  const auto all_in =
      std::find_if(seen.begin(), seen.end(), [](const UpdateProgress& p) { return p.blocks_acknowledged == p.blocks; });
  ASSERT_NE(all_in, seen.end());
  ASSERT_TRUE(all_in->seconds_left.has_value());
  // No block left: exactly the end pause and the release pause.
  EXPECT_DOUBLE_EQ(*all_in->seconds_left, 0.5);
  for (auto p = seen.begin(); p != all_in; ++p) {
    if (p->seconds_left) {
      EXPECT_GE(*p->seconds_left, 0.5 - 1e-9) << p->blocks_acknowledged;
    }
  }
  // Then down from the gauge's 100, never up, never below nothing, at the
  // speed the blocks ended at.
  const auto full = std::find_if(all_in, seen.end(), [](const UpdateProgress& p) { return p.gauge == 100; });
  ASSERT_NE(full, seen.end());
  double before = *all_in->seconds_left;
  for (auto p = full; p != seen.end(); ++p) {
    ASSERT_TRUE(p->seconds_left.has_value());
    EXPECT_LE(*p->seconds_left, before);
    EXPECT_GE(*p->seconds_left, 0.0);
    EXPECT_EQ(p->bytes_per_second, full->bytes_per_second);
    EXPECT_EQ(p->gauge, 100);
    before = *p->seconds_left;
  }
  EXPECT_LT(seen.back().seconds_left.value_or(1), 0.5);
  EXPECT_TRUE(failures.failures.empty());
}

// A failed update has no time left to count down.
TEST_F(FirmwareUpdaterTest, AFailedUpdateTellsNoTimeLeftAfterItsEnd) {
  Timings timings = QuickTimings();
  timings.release_pause = std::chrono::milliseconds(200);
  timings.time_left_step = std::chrono::milliseconds(20);
  Open(timings);
  QSignalSpy finished(updater.get(), &FirmwareUpdater::Finished);
  QSignalSpy released(updater.get(), &FirmwareUpdater::Released);

  updater->Start(FirmwareFileOf(PayloadOf(128)));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 20000));
  const size_t told_by_its_end = seen.size();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !released.isEmpty(); }, 20000));
  EXPECT_EQ(seen.size(), told_by_its_end);
}

// A look for a unit waiting in its bootloader on a line where nobody is:
// the restart request and the first block once, and no block taken.
TEST_F(FirmwareUpdaterTest, ALookSendsTheFirstBlockOnlyOnce) {
  Open(QuickTimings());
  QSignalSpy finished(updater.get(), &FirmwareUpdater::Finished);
  QSignalSpy released(updater.get(), &FirmwareUpdater::Released);

  updater->StartLooking(FirmwareFileOf(PayloadOf(2 * 128)));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !released.isEmpty(); }, 20000));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.front().front().value<UpdateEnd>(), UpdateEnd::kNoAnswer);
  EXPECT_EQ(std::count_if(port.written.begin(), port.written.end(), IsDataBlock), 1);
  EXPECT_EQ(port.written.size(), 2);
}

// A block the open port refuses: the update ends once, as on a lost line,
// and the port's message is told once, as any refused write is; nothing
// more goes out.
TEST_F(FirmwareUpdaterTest, ABlockThePortRefusesEndsTheUpdateOnceAndIsToldOnce) {
  Open(QuickTimings());
  port.on_write = [](const QByteArray& frame) {
    if (IsDataBlock(frame)) throw ComPortError("Unable to write to com port: device busy");
  };
  QSignalSpy finished(updater.get(), &FirmwareUpdater::Finished);
  QSignalSpy released(updater.get(), &FirmwareUpdater::Released);

  updater->Start(FirmwareFileOf(PayloadOf(2 * 128)));

  ASSERT_TRUE(QTest::qWaitFor([&] { return !released.isEmpty(); }, 20000));
  ASSERT_EQ(finished.size(), 1);
  EXPECT_EQ(finished.front().front().value<UpdateEnd>(), UpdateEnd::kLineLost);
  EXPECT_EQ(failures.failures, std::vector<std::string>{"Unable to write to com port: device busy"});
  EXPECT_EQ(std::count_if(port.written.begin(), port.written.end(), IsDataBlock), 1);
  EXPECT_FALSE(updater->Running());
}

}  // namespace
}  // namespace kvx
