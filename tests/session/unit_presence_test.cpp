// Whether a unit is on the line, asked through its device register: on a
// fake line whose unit answers or keeps quiet as the test says.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "link/crc16.h"
#include "link/function_codes.h"
#include "session/session.h"
#include "session/unit_presence.h"
#include "tests/support/failure_log.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/qt_bytes.h"
#include "tests/support/quick_timings.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 20000;
using std::chrono::milliseconds;

class UnitPresenceTest : public testing::Test {
 protected:
  FakeComPort port;
  FailureLog failures;
  Session session{port.Maker(), failures, QuickTimings()};
  UnitPresence presence{session, failures};
  QSignalSpy answered{&presence, &UnitPresence::Answered};
  QSignalSpy gave_up{&presence, &UnitPresence::GaveUp};
  QSignalSpy gone{&presence, &UnitPresence::Gone};
  // The unit answers the questions from this one on (counted from 1); 0:
  // none.
  int answers_from = 0;
  // ... and up to this one; 0: no end.
  int answers_until = 0;
  uint8_t version = 13;

  void SetUp() override {
    session.Open();
    port.on_write = [this](const QByteArray&) {
      const auto asked = static_cast<int>(port.written.size());
      if (answers_from == 0 || asked < answers_from || (answers_until != 0 && asked > answers_until)) return;
      Bytes answer = {0x01, kReadHoldingRegisters, 0x02, version, 0x01};
      AppendCrc(answer);
      QTimer::singleShot(1, [this, answer] { port.Receive(ToQByteArray(answer)); });
    };
  }
};

TEST_F(UnitPresenceTest, AsksUntilTheUnitAnswersAndTellsWhatItRuns) {
  answers_from = 4;
  presence.AwaitAnswer({milliseconds(20), std::nullopt, 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, kPatienceMs));
  EXPECT_EQ(port.written.size(), 4);
  EXPECT_EQ(answered.first().first().value<DeviceInfo>().firmware_version, 13);
  EXPECT_TRUE(gave_up.isEmpty());
  EXPECT_FALSE(presence.Waiting());
}

// The questions go to the unit talked to: one left unanswered marks it
// silent, as any request does, and the answer ends the silence.
TEST_F(UnitPresenceTest, TheQuestionsTellTheSessionWhetherTheUnitAnswers) {
  QSignalSpy silence(&session, &Session::SilenceChanged);
  answers_from = 3;
  presence.AwaitAnswer({milliseconds(20), std::nullopt, 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !answered.isEmpty(); }, kPatienceMs));
  ASSERT_EQ(silence.size(), 2);
  EXPECT_TRUE(silence.at(0).at(0).toBool());
  EXPECT_FALSE(silence.at(1).at(0).toBool());
}

TEST_F(UnitPresenceTest, GivesUpOnceItsLimitHasPassed) {
  presence.AwaitAnswer({milliseconds(20), milliseconds(200), 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gave_up.isEmpty(); }, kPatienceMs));
  EXPECT_GT(port.written.size(), 1);
  EXPECT_TRUE(answered.isEmpty());
  EXPECT_FALSE(presence.Waiting());
}

// After an update the unit is asked again and again, until the session's
// comeback limit has passed.
TEST_F(UnitPresenceTest, AComebackIsAwaitedUntilTheSessionsLimit) {
  presence.AwaitComeback();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gave_up.isEmpty(); }, kPatienceMs));
  EXPECT_GT(port.written.size(), 1);
  for (const QByteArray& question : port.written) EXPECT_EQ(question, port.written.first());
  EXPECT_TRUE(answered.isEmpty());
}

TEST_F(UnitPresenceTest, ALimitOfNothingAsksOnce) {
  presence.AwaitAnswer({milliseconds(20), milliseconds(0), 1});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gave_up.isEmpty(); }, kPatienceMs));
  EXPECT_EQ(port.written.size(), 1);
}

TEST_F(UnitPresenceTest, TellsTheUnitGoneAtItsFirstUnansweredQuestion) {
  answers_from = 1;
  answers_until = 3;
  presence.AwaitSilence({milliseconds(20), std::nullopt, 2});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gone.isEmpty(); }, kPatienceMs));
  // Three answered, then the fourth question and its second attempt.
  EXPECT_EQ(port.written.size(), 5);
  EXPECT_TRUE(answered.isEmpty());
}

// The answer to a question asked before Stop is not told.
TEST_F(UnitPresenceTest, StopEndsTheQuestions) {
  answers_from = 1;
  presence.AwaitAnswer({milliseconds(20), std::nullopt, 1});
  presence.Stop();
  ASSERT_TRUE(QTest::qWaitFor([&] { return session.Idle(); }, kPatienceMs));
  EXPECT_EQ(port.written.size(), 1);
  EXPECT_TRUE(answered.isEmpty());
  EXPECT_FALSE(presence.Waiting());
}

}  // namespace
}  // namespace kvx
