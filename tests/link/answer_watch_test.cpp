// Whether the unit answers: a command has 300 ms, automatic reading three
// reads in a row, a broadcast expects nothing.
#include "link/answer_watch.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

using namespace std::chrono_literals;
using Finding = AnswerWatch::Finding;

class AnswerWatchTest : public testing::Test {
 protected:
  AnswerWatch watch;
  AnswerWatch::Clock::time_point now{};

  Finding Send(RequestKind kind) { return watch.RequestSent(kind, now); }
  Finding Wait(std::chrono::milliseconds time) {
    now += time;
    return watch.TimePassed(now);
  }
};

TEST_F(AnswerWatchTest, ACommandAnsweredInTimeKeepsTheUnitAnswering) {
  Send(RequestKind::kCommand);
  now += 299ms;
  const Finding answered = watch.Answered();
  EXPECT_FALSE(answered.request_unanswered);
  EXPECT_FALSE(answered.silent);
  EXPECT_FALSE(Wait(1s).request_unanswered);
  EXPECT_FALSE(watch.Deadline());
}

TEST_F(AnswerWatchTest, ACommandUnansweredFor300MsMakesTheUnitSilentOnce) {
  Send(RequestKind::kCommand);
  EXPECT_EQ(watch.Deadline(), now + 300ms);
  EXPECT_FALSE(Wait(299ms).request_unanswered);
  const Finding late = Wait(1ms);
  EXPECT_TRUE(late.request_unanswered);
  EXPECT_EQ(late.silent, true);

  // A second unanswered command is logged, but the unit is silent already.
  Send(RequestKind::kCommand);
  const Finding again = Wait(300ms);
  EXPECT_TRUE(again.request_unanswered);
  EXPECT_FALSE(again.silent);

  // The next valid answer, and it answers again.
  Send(RequestKind::kCommand);
  EXPECT_EQ(watch.Answered().silent, false);
  EXPECT_FALSE(watch.Silent());
}

TEST_F(AnswerWatchTest, AutomaticReadingIsSilentAfterThreeUnansweredReadsInARow) {
  // Reads every 200 ms: each one that the next replaces unanswered counts.
  Send(RequestKind::kPolling);
  now += 200ms;
  EXPECT_TRUE(Send(RequestKind::kPolling).request_unanswered);
  EXPECT_FALSE(watch.Silent());
  now += 200ms;
  EXPECT_FALSE(Send(RequestKind::kPolling).silent);
  now += 200ms;
  EXPECT_EQ(Send(RequestKind::kPolling).silent, true);
}

TEST_F(AnswerWatchTest, AnAnswerBetweenReadsStartsTheCountAgain) {
  for (int read = 0; read < 10; ++read) {
    Send(RequestKind::kPolling);
    if (read % 2 == 0) watch.Answered();
    now += 200ms;
  }
  EXPECT_FALSE(watch.Silent());
  // The last read, left to run out of time, is the third in a row.
  Send(RequestKind::kPolling);
  Send(RequestKind::kPolling);
  EXPECT_EQ(Wait(300ms).silent, true);
}

TEST_F(AnswerWatchTest, ABroadcastExpectsNoAnswer) {
  Send(RequestKind::kBroadcast);
  EXPECT_FALSE(watch.Deadline());
  EXPECT_FALSE(Wait(10s).request_unanswered);
  EXPECT_FALSE(watch.Silent());
}

TEST_F(AnswerWatchTest, ACommandReplacedBeforeItsTimeIsForgotten) {
  Send(RequestKind::kCommand);
  now += 50ms;
  EXPECT_FALSE(Send(RequestKind::kCommand).request_unanswered);
  watch.Answered();
  EXPECT_FALSE(Wait(1s).request_unanswered);
}

TEST_F(AnswerWatchTest, ResetForgetsTheWaitingRequestAndTheSilence) {
  Send(RequestKind::kCommand);
  Wait(300ms);
  ASSERT_TRUE(watch.Silent());
  Send(RequestKind::kCommand);
  watch.Reset();
  EXPECT_FALSE(watch.Silent());
  EXPECT_FALSE(Wait(1s).request_unanswered);
}

}  // namespace
}  // namespace kvx
