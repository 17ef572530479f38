// The conversation with one unit, as the line sees it: what is written when,
// which answers are taken, and what the session reports. The port is the
// fake one, answered by the test byte for byte.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "session/guarded.h"
#include "session/line_account.h"
#include "session/line_lease.h"
#include "session/line_statistics.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "tests/support/failure_log.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/hex.h"
#include "tests/support/qt_bytes.h"
#include "tests/support/quick_timings.h"

namespace kvx {
namespace {

// How often the reply watched by finished (a spy on Finished) ended as end.
long EndedAs(const QSignalSpy& finished, ReplyEnd end) {
  return std::ranges::count_if(finished,
                               [end](const QList<QVariant>& told) { return told.at(0).value<ReplyEnd>() == end; });
}

constexpr int kPatienceMs = 5000;

QByteArray WithCrc(std::string_view hex) {
  Bytes frame = FromHex(hex);
  AppendCrc(frame);
  return QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size()));
}

constexpr BusAddress kUnit{1};
// What "01 03 02 01 0C" answers to a read of the device register: version
// 1 (0.01), mode 12, which names no mode.
const UnitAnswer kDeviceAnswer = [] {
  ReadAnswer read;
  read.device = DeviceInfo{1, 12, std::nullopt};
  return read;
}();

// The frames a read of the device register and of the inputs put on the wire.
const char* const kReadDevice = "01 03 00 64 00 01 C5 D5";
const char* const kReadInputs = "01 03 00 04 00 01 C5 CB";

// What a reply said: the request it belongs to and the unit's answer, or its
// refusal.
struct Said {
  UnitRequest request;
  UnitAnswer answer;
};

class SessionTest : public testing::Test {
 protected:
  FakeComPort port;
  FailureLog log;
  const Timings timings = QuickTimings();
  Session session{port.Maker(), log, timings};
  // What each reply said, and each answer that came late.
  std::vector<Said> answered;
  std::vector<TrafficEvent> traffic;
  QSignalSpy silence{&session, &Session::SilenceChanged};
  QSignalSpy late{&session, &Session::AnsweredLate};

  void SetUp() override {
    QObject::connect(&session, &Session::Traffic, [this](const TrafficEvent& event) { traffic.push_back(event); });
    QObject::connect(&session, &Session::AnsweredLate, [this](const UnitRequest& request, const UnitAnswer& answer) {
      answered.push_back({request, answer});
    });
    session.Open();
  }

  // The bytes of every traffic event of this kind, in order, as hex.
  std::vector<std::string> Traffic(TrafficKind kind) const {
    std::vector<std::string> lines;
    for (const TrafficEvent& event : traffic) {
      if (event.kind == kind) lines.push_back(ToHex(event.bytes));
    }
    return lines;
  }
  size_t Unanswered() const { return Traffic(TrafficKind::kUnanswered).size(); }

  std::vector<std::string> Written() const {
    std::vector<std::string> frames;
    for (const QByteArray& frame : port.written) frames.push_back(ToHex(Bytes(frame.begin(), frame.end())));
    return frames;
  }

  // Sends the request; what its reply says is kept in answered.
  UnitReply* Send(const UnitRequest& request, RequestKind kind = RequestKind::kCommand) {
    UnitReply* reply = session.Send(request, kind);
    QObject::connect(reply, &UnitReply::Finished, [this, reply](ReplyEnd end) {
      if (end == ReplyEnd::kAnswered || end == ReplyEnd::kRefused)
        answered.push_back({reply->request(), reply->answer()});
    });
    return reply;
  }
  UnitReply* ReadDevice(RequestKind kind = RequestKind::kCommand) {
    return Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister), kind);
  }
  UnitReply* ReadInputs() { return Send(UnitRequest::Read(kUnit, kInputRegister, kOneRegister)); }
  UnitReply* WriteLeds(uint16_t value) { return Send(UnitRequest::Write(kUnit, kLedRegister, value)); }

  // An exchange on an adapter that hears itself: from then on the session
  // knows the line echoes. What it reports of it is not kept.
  void LetTheLineEcho() {
    const qsizetype written = port.written.size();
    ReadDevice();
    // After a request unanswered it waits for the line to go quiet.
    ASSERT_TRUE(WaitForFrames(written + 1));
    port.Receive(port.written.last() + WithCrc("01 03 02 01 0C"));
    answered.clear();
    traffic.clear();
  }

  bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, kPatienceMs); }
  bool WaitForFrames(qsizetype count) {
    return WaitFor([&] { return port.written.size() >= count; });
  }
};

TEST_F(SessionTest, SecondRequestWaitsForTheFirstAnswer) {
  ReadDevice();
  ReadInputs();
  EXPECT_EQ(Written(), std::vector<std::string>{kReadDevice});
  EXPECT_FALSE(session.Idle());

  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, kReadInputs}));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0].request.RegisterAddress(), kDeviceRegister);
}

TEST_F(SessionTest, SecondRequestGoesOutOnceTheFirstIsGivenUp) {
  QSignalSpy first_ended(ReadDevice(), &UnitReply::Finished);
  ReadInputs();
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, kReadInputs}));
  EXPECT_EQ(Traffic(TrafficKind::kUnanswered), std::vector<std::string>{kReadDevice});
  EXPECT_EQ(EndedAs(first_ended, ReplyEnd::kUnanswered), 1);  // the window sends once
}

// Only an answer that fits the request on the line is taken; the rest is
// dropped and the request keeps waiting for its own.
struct StrayCase {
  const char* name;
  const char* frame;  // without its CRC
};

class StrayAnswerTest : public SessionTest, public testing::WithParamInterface<StrayCase> {};

TEST_P(StrayAnswerTest, IsDroppedAndTheRealAnswerStillTaken) {
  ReadDevice();
  port.Receive(WithCrc(GetParam().frame));
  EXPECT_EQ(answered.size(), 0);
  EXPECT_FALSE(session.Idle());

  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0].answer, kDeviceAnswer);
}

INSTANTIATE_TEST_SUITE_P(Answers, StrayAnswerTest,
                         testing::Values(StrayCase{"another_units_answer", "07 03 02 00 0C"},
                                         StrayCase{"write_echo_to_a_read", "01 10 00 64 00 01"},
                                         StrayCase{"byte_count_of_a_longer_read",
                                                   "01 03 0E 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
                                         StrayCase{"refusal_of_another_function", "01 90 02"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, RefusalAnswersTheRequest) {
  ReadDevice();
  ReadInputs();
  port.Receive(WithCrc("01 83 02"));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0].answer, UnitAnswer(Refused{2}));
  EXPECT_EQ(Written().back(), kReadInputs);
}

TEST_F(SessionTest, WriteIsAnsweredOnlyByItsOwnEcho) {
  WriteLeds(0x8009);
  port.Receive(WithCrc("01 10 00 03 00 01"));  // echo of another register
  EXPECT_EQ(answered.size(), 0);
  port.Receive(WithCrc("01 10 00 02 00 01"));
  EXPECT_EQ(answered.size(), 1);
}

TEST_F(SessionTest, LateAnswerIsTakenWhileNothingNewerWentOut) {
  ReadDevice();
  ASSERT_TRUE(WaitFor([&] { return Unanswered() == 1; }));
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(answered.size(), 1);
  // It also shows the unit answers again.
  ASSERT_EQ(silence.size(), 2);
  EXPECT_FALSE(silence[1][0].toBool());
}

// What the line did, counted as it happens, from the connection's start:
// the same counts the window's "Statystyka łącza" and kvxctl show.
class LineStatisticsTest : public SessionTest {
 protected:
  const LineStatistics& Counts() const { return session.Statistics(); }
  bool Ended(UnitReply* reply) {
    bool ended = false;
    QObject::connect(reply, &UnitReply::Finished, [&ended] { ended = true; });
    return WaitFor([&] { return ended; });
  }
};

TEST_F(LineStatisticsTest, EachEndOfARequestIsCountedOnceAndANewConnectionStartsAgain) {
  // answered
  ReadDevice();
  port.Receive(WithCrc("01 03 02 01 0C"));
  // refused, exception 2
  ReadInputs();
  port.Receive(WithCrc("01 83 02"));
  // an answer with a bad CRC, then nothing: unanswered, not cut short (no
  // byte of it after the first is the address, which could start an answer)
  ASSERT_TRUE(Ended([&] {
    UnitReply* reply = ReadDevice();
    port.Receive(Wire("01 03 02 02 0C 00 00"));
    return reply;
  }()));
  // the start of an answer, then nothing: unanswered and cut short; it goes
  // out once the line has been quiet after the one before
  ASSERT_TRUE(Ended([&] {
    UnitReply* reply = ReadDevice();
    EXPECT_TRUE(WaitForFrames(4));
    port.Receive(Wire("01 03 02"));
    return reply;
  }()));
  // an answer after the adapter's echo of its request
  LetTheLineEcho();

  EXPECT_EQ(Counts().sent(), 5u);
  EXPECT_EQ(Counts().answered(), 2u);
  EXPECT_EQ(Counts().refused(), (std::map<uint8_t, uint64_t>{{2, 1}}));
  EXPECT_EQ(Counts().unanswered(), 2u);
  EXPECT_EQ(Counts().bad_crc(), 1u);
  EXPECT_EQ(Counts().cut_short(), 1u);
  EXPECT_EQ(Counts().echoes(), 1u);
  const std::optional<LineStatistics::AnswerTimes> times = Counts().answer_times();
  ASSERT_TRUE(times.has_value()) << "three answers, refusal included, were timed";
  EXPECT_LE(times->least, times->median);
  EXPECT_LE(times->median, times->greatest);

  session.Close();
  ASSERT_TRUE(WaitFor([&] { return !port.Connected(); }));
  session.Open();
  EXPECT_EQ(Counts().sent(), 0u);
  EXPECT_EQ(Counts().echoes(), 0u);
  EXPECT_FALSE(Counts().answer_times().has_value());
}

// Each reply ends once, with the end that says what became of its request.
class ReplyEndTest : public SessionTest {
 protected:
  static QSignalSpy* Watch(UnitReply* reply) { return new QSignalSpy(reply, &UnitReply::Finished); }
  static ReplyEnd EndOf(const QSignalSpy& finished) { return finished.at(0).at(0).value<ReplyEnd>(); }

  // The reply's failure as it stood when it finished: the session deletes
  // the reply soon after.
  struct Failure {
    ReplyError error = ReplyError::kNone;
    QString message;
  };
  static std::shared_ptr<Failure> FailureOf(UnitReply* reply) {
    auto failure = std::make_shared<Failure>();
    QObject::connect(reply, &UnitReply::Finished, reply, [reply, failure] {
      *failure = {reply->error(), reply->ErrorString()};
    });
    return failure;
  }
};

TEST_F(ReplyEndTest, AnsweredWithWhatTheUnitSaid) {
  std::unique_ptr<QSignalSpy> finished(Watch(ReadDevice()));
  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_EQ(finished->size(), 1);
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kAnswered);
  EXPECT_EQ(answered.size(), 1);
}

TEST_F(ReplyEndTest, RefusedWithItsExceptionCodeAndTheObserversAreTold) {
  std::unique_ptr<QSignalSpy> finished(Watch(ReadDevice()));
  port.Receive(WithCrc("01 83 02"));
  ASSERT_EQ(finished->size(), 1);
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kRefused);
  ASSERT_EQ(Traffic(TrafficKind::kRefused), std::vector<std::string>{kReadDevice});
  EXPECT_EQ(traffic.back().exception_code, 2);
  EXPECT_TRUE(session.Idle());
}

// The reply ends once, unanswered; the answer that follows is the
// session's event, with the request it answers.
TEST_F(ReplyEndTest, UnansweredOnceAfterEveryAttemptThenALateAnswerIsTheSessions) {
  UnitReply* reply = Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister), RequestKind::kCommand);
  std::unique_ptr<QSignalSpy> finished(Watch(reply));
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kUnanswered);
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(late.size(), 1);
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0].request.RegisterAddress(), kDeviceRegister);
  EXPECT_EQ(answered[0].answer, kDeviceAnswer);
  QCoreApplication::processEvents();
  EXPECT_EQ(finished->size(), 1) << "the late answer is no end of the reply";
  EXPECT_EQ(reply->end(), ReplyEnd::kUnanswered);
}

// A scan's probe answered late shows nothing of the unit talked to.
TEST_F(ReplyEndTest, ProbeAnsweredLateIsNoSessionEvent) {
  std::unique_ptr<QSignalSpy> finished(
      Watch(session.Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister), RequestKind::kProbe)));
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(late.size(), 0);
}

// A request carries its own answer time and attempts; the session's stay
// for the next one.
TEST_F(ReplyEndTest, ARequestsOwnAnswerTimeAndAttemptsLeaveTheSessionsAlone) {
  session.SetAttempts(1);
  std::unique_ptr<QSignalSpy> finished(
      Watch(session.Send(UnitRequest::Read(BusAddress(9), kDeviceRegister, kOneRegister),
                         {RequestKind::kProbe, std::chrono::milliseconds(20), 2})));
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  EXPECT_EQ(Written(), std::vector<std::string>(2, "09 03 00 64 00 01 C4 9D"));
  EXPECT_EQ(session.UnitAddress(), kUnit);
  EXPECT_EQ(session.Attempts(), 1);
  EXPECT_EQ(session.AnswerTime(), timings.answer_time);
}

TEST_F(ReplyEndTest, LineLostForEveryRequestStillOpenWhenTheLineFails) {
  std::unique_ptr<QSignalSpy> on_line(Watch(ReadDevice()));
  std::unique_ptr<QSignalSpy> queued(Watch(ReadInputs()));
  port.LoseLine("gone");
  ASSERT_EQ(on_line->size(), 1);
  ASSERT_EQ(queued->size(), 1);
  EXPECT_EQ(EndOf(*on_line), ReplyEnd::kLineLost);
  EXPECT_EQ(EndOf(*queued), ReplyEnd::kLineLost);
}

TEST_F(ReplyEndTest, LineLostWhenTheSessionClosesBeforeTheAnswer) {
  session.SetAnswerTime(std::chrono::milliseconds(5000));
  std::unique_ptr<QSignalSpy> finished(Watch(ReadDevice()));
  // STOP waits out the answer time; a bounded close does not.
  session.Close(std::chrono::milliseconds(100));
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kLineLost);
}

TEST_F(ReplyEndTest, BroadcastEndsUnansweredOnceWritten) {
  std::unique_ptr<QSignalSpy> finished(Watch(Send(UnitRequest::Write(BusAddress::Broadcast(), kLedRegister, 1))));
  EXPECT_TRUE(session.Idle());
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  EXPECT_EQ(finished->size(), 1);
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kUnanswered);
  EXPECT_EQ(Unanswered(), 0);
}

TEST_F(SessionTest, AnswerSplitAcrossReceiveEventsIsTaken) {
  ReadDevice();
  const QByteArray answer = WithCrc("01 03 02 01 0C");
  for (char byte : answer) port.Receive(QByteArray(1, byte));
  EXPECT_EQ(answered.size(), 1);
}

TEST_F(SessionTest, RetriesSendTheSameFrameUntilGivenUp) {
  session.SetAttempts(3);
  QSignalSpy given_up(ReadDevice(), &UnitReply::Finished);
  ASSERT_TRUE(WaitFor([&] { return !given_up.isEmpty(); }));
  EXPECT_EQ(EndedAs(given_up, ReplyEnd::kUnanswered), 1);
  EXPECT_EQ(Written(), std::vector<std::string>(3, kReadDevice));
  EXPECT_EQ(Traffic(TrafficKind::kUnanswered), std::vector<std::string>(3, kReadDevice));
  EXPECT_TRUE(session.Idle());
}

TEST_F(SessionTest, RetryIsAnsweredLikeTheFirstSending) {
  session.SetAttempts(3);
  ReadDevice();
  ASSERT_TRUE(WaitForFrames(2));
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(answered.size(), 1);
  EXPECT_TRUE(session.Idle());
}

// Requests no answer can follow free the line at once and never make the
// unit look silent.
struct UnansweredKindCase {
  const char* name;
  uint8_t address;
  RequestKind kind;
};

class NoAnswerExpectedTest : public SessionTest, public testing::WithParamInterface<UnansweredKindCase> {};

TEST_P(NoAnswerExpectedTest, FreesTheLineAndNeverCountsAsUnanswered) {
  Send(UnitRequest::Write(BusAddress(GetParam().address), kDeviceRegister, ResetCommand()), GetParam().kind);
  EXPECT_TRUE(session.Idle());
  // A read given next, with the same answer time, is unanswered only after
  // the time of the first has passed.
  QSignalSpy read_ended(ReadDevice(RequestKind::kProbe), &UnitReply::Finished);
  ASSERT_TRUE(WaitFor([&] { return !read_ended.isEmpty(); }));
  EXPECT_EQ(Traffic(TrafficKind::kUnanswered), std::vector<std::string>{kReadDevice});
  EXPECT_EQ(silence.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, NoAnswerExpectedTest,
                         testing::Values(UnansweredKindCase{"broadcast", 0, RequestKind::kCommand},
                                         UnansweredKindCase{"restart_into_the_bootloader", 1, RequestKind::kRestart}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, UnansweredCommandMakesTheUnitSilent) {
  ReadDevice();
  ASSERT_TRUE(WaitFor([&] { return silence.size() == 1; }));
  EXPECT_TRUE(silence[0][0].toBool());
}

TEST_F(SessionTest, AutomaticReadingPollsAndThreeMissesMakeTheUnitSilent) {
  session.StartAutoRead();
  ASSERT_TRUE(WaitFor([&] { return silence.size() == 1; }));
  EXPECT_EQ(Unanswered(), 3);
  for (const std::string& frame : Written()) EXPECT_EQ(frame, "01 03 00 01 00 07 55 C8");
}

TEST_F(SessionTest, AutomaticReadSkipsItsTurnWhileAnAnswerIsDue) {
  session.SetAnswerTime(5 * timings.auto_read_period);
  QSignalSpy side_read_ended(ReadDevice(RequestKind::kSideRead), &UnitReply::Finished);
  session.StartAutoRead();
  // Several turns pass while the read waits for its answer until it is
  // given up; then one automatic read goes out.
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(side_read_ended.size(), 1);
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, "01 03 00 01 00 07 55 C8"}));
  // None was queued behind it: once it is answered the line is free.
  port.Receive(WithCrc("01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(port.written.size(), 2);
  EXPECT_TRUE(session.Idle());
}

TEST_F(SessionTest, CommandStopsAutomaticReadingAndSideReadDoesNot) {
  QSignalSpy stopped(&session, &Session::AutoReadStopped);
  session.StartAutoRead();
  ReadDevice(RequestKind::kSideRead);
  EXPECT_TRUE(session.AutoReading());
  EXPECT_EQ(stopped.size(), 0);
  ReadDevice(RequestKind::kCommand);
  EXPECT_FALSE(session.AutoReading());
  EXPECT_EQ(stopped.size(), 1);
}

TEST_F(SessionTest, CloseWaitsThenClosesAndQueuedRequestsStillGoOut) {
  ReadDevice();
  ReadInputs();
  session.Close();
  EXPECT_FALSE(session.IsOpen());
  EXPECT_TRUE(port.Connected());
  // The answer on its way is taken, and the request behind it goes out.
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(answered.size(), 1);
  EXPECT_EQ(Written().back(), kReadInputs);
  ASSERT_TRUE(WaitFor([&] { return !port.Connected(); }));
  EXPECT_EQ(port.close_calls, 1);
}

// Closing the window bounds the close: what has not gone out by then is
// told, one by one, and every reply ends.
TEST_F(SessionTest, CloseWithABoundTellsWhatCouldNotGoOut) {
  std::vector<std::unique_ptr<QSignalSpy>> finished;
  finished.reserve(10);
  for (int click = 0; click < 10; ++click) finished.emplace_back(new QSignalSpy(ReadInputs(), &UnitReply::Finished));
  session.Close(std::chrono::milliseconds(1));
  ASSERT_TRUE(WaitFor([&] { return !port.Connected(); }));
  const std::vector<std::string> not_sent = Traffic(TrafficKind::kNotSent);
  EXPECT_EQ(port.written.size() + not_sent.size(), 10);
  EXPECT_GE(not_sent.size(), 1);
  for (const std::string& request : not_sent) EXPECT_EQ(request, kReadInputs);
  for (const auto& reply : finished) EXPECT_EQ(reply->size(), 1);
}

// The close taken back is gone: the port stays open until a later STOP has
// waited its own time.
TEST_F(SessionTest, OpenDuringTheCloseWaitKeepsThePort) {
  QSignalSpy states(&session, &Session::StateChanged);
  session.Close();
  session.Open();
  EXPECT_TRUE(session.IsOpen());
  session.Close();
  ASSERT_TRUE(WaitFor([&] { return !port.Connected(); }));
  std::vector<ConnectionState> seen;
  for (const QList<QVariant>& state : states) seen.push_back(state.at(0).value<ConnectionState>());
  EXPECT_EQ(seen, (std::vector<ConnectionState>{ConnectionState::kClosing, ConnectionState::kOpen,
                                                ConnectionState::kClosing, ConnectionState::kClosed}));
  EXPECT_EQ(port.close_calls, 1);
  EXPECT_EQ(port.open_calls, 1);
}

TEST_F(SessionTest, LostLineDropsWhatWaitedAndIsReportedOnce) {
  QSignalSpy lost(&session, &Session::LineLost);
  QSignalSpy stopped(&session, &Session::AutoReadStopped);
  session.StartAutoRead();
  ReadDevice(RequestKind::kSideRead);
  ReadInputs();
  port.LoseLine("Connection lost on com port COM1");
  EXPECT_EQ(lost.size(), 1);
  EXPECT_EQ(stopped.size(), 1);
  EXPECT_FALSE(session.IsOpen());
  // Nothing waits to go out any more.
  EXPECT_TRUE(session.Idle());
  EXPECT_EQ(Written(), std::vector<std::string>{kReadDevice});
  EXPECT_EQ(Traffic(TrafficKind::kNotSent), std::vector<std::string>{kReadInputs});
  EXPECT_TRUE(log.failures.empty());
}

// A write the port refuses: the reply ends once with the port's message,
// and the failure goes to the session's sink once, whether the request was
// written at once or waited for its turn.
TEST_F(ReplyEndTest, QueuedRequestThePortRefusesEndsWithThePortsMessage) {
  ReadDevice();
  UnitReply* queued = ReadInputs();
  std::unique_ptr<QSignalSpy> finished(Watch(queued));
  const std::shared_ptr<Failure> failure = FailureOf(queued);
  port.Close();  // the adapter refuses writes from now on, without a word
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kLineLost);
  EXPECT_EQ(failure->error, ReplyError::kPortFailed);
  EXPECT_EQ(failure->message, "Unable to write to com port: the port is closed");
  ASSERT_EQ(log.failures.size(), 1);
  EXPECT_EQ(log.failures[0], "Unable to write to com port: the port is closed");
}

TEST_F(ReplyEndTest, RequestOnAClosedPortEndsWithThePortsMessageAndNeverThrows) {
  session.Close();
  ASSERT_TRUE(WaitFor([&] { return !port.Connected(); }));
  UnitReply* reply = nullptr;
  ASSERT_NO_THROW(reply = ReadDevice());
  // Ended when Send returns; told once the caller has connected.
  EXPECT_EQ(reply->end(), ReplyEnd::kLineLost);
  std::unique_ptr<QSignalSpy> finished(Watch(reply));
  const std::shared_ptr<Failure> failure = FailureOf(reply);
  ASSERT_TRUE(WaitFor([&] { return !finished->isEmpty(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(finished->size(), 1);
  EXPECT_EQ(EndOf(*finished), ReplyEnd::kLineLost);
  EXPECT_EQ(failure->error, ReplyError::kPortFailed);
  EXPECT_EQ(failure->message, "Unable to write to com port: the port is closed");
  EXPECT_EQ(log.failures, std::vector<std::string>{"Unable to write to com port: the port is closed"});
  EXPECT_TRUE(Traffic(TrafficKind::kSent).empty());
  EXPECT_TRUE(session.Idle());
}

// An adapter that hears itself: the port gives back every frame written
// before the unit's answer, and the session takes the answer as on a quiet
// line. A chunk is "echo" or "answer", "echo<N" (the first N bytes), "echo>N"
// (the rest; the same for the answer) or hex, joined by " + " when they come
// in one read.
struct EchoLineCase {
  const char* name;
  bool write;  // a write of the LED register, else a read of the device
  std::vector<std::string> chunks;
};

class EchoLineTest : public SessionTest, public testing::WithParamInterface<EchoLineCase> {
 protected:
  static QByteArray Part(const std::string& part, const QByteArray& frame, const QByteArray& answer) {
    for (const auto& [name, whole] :
         {std::pair{std::string("echo"), frame}, std::pair{std::string("answer"), answer}}) {
      if (!part.starts_with(name)) continue;
      if (part == name) return whole;
      const int at = std::stoi(part.substr(name.size() + 1));
      return part[name.size()] == '<' ? whole.left(at) : whole.mid(at);
    }
    const Bytes bytes = FromHex(part);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }

  static QByteArray Chunk(const std::string& chunk, const QByteArray& frame, const QByteArray& answer) {
    QByteArray bytes;
    size_t from = 0;
    for (;;) {
      const size_t plus = chunk.find(" + ", from);
      bytes += Part(chunk.substr(from, plus - from), frame, answer);
      if (plus == std::string::npos) return bytes;
      from = plus + 3;
    }
  }

  // Sends the case's request and feeds its chunks; the answer expected.
  QByteArray Exchange() {
    if (GetParam().write) {
      WriteLeds(0x8009);
    } else {
      ReadDevice();
    }
    const QByteArray frame = port.written.last();
    QByteArray answer = GetParam().write ? WithCrc("01 10 00 02 00 01") : WithCrc("01 03 02 01 0C");
    for (const std::string& chunk : GetParam().chunks) port.Receive(Chunk(chunk, frame, answer));

    EXPECT_EQ(answered.size(), 1);
    EXPECT_EQ(Unanswered(), 0);
    EXPECT_TRUE(session.Idle());
    EXPECT_EQ(Traffic(TrafficKind::kEcho), std::vector<std::string>{ToHex(Bytes(frame.begin(), frame.end()))});
    return answer;
  }
};

// On a line known to echo, bytes like the frame are held: none of the echo
// reaches the receiver, so every receive buffer shown is the answer's start.
TEST_P(EchoLineTest, AnswerIsTakenAndTheEchoReportedApart) {
  LetTheLineEcho();
  const QByteArray answer = Exchange();
  const std::vector<std::string> buffers = Traffic(TrafficKind::kReceived);
  ASSERT_FALSE(buffers.empty());
  for (const std::string& buffer : buffers) {
    EXPECT_TRUE(ToHex(Bytes(answer.begin(), answer.end())).starts_with(buffer))
        << "the echo reached the receiver: " << buffer;
  }
  EXPECT_EQ(buffers.back(), ToHex(Bytes(answer.begin(), answer.end())));
}

// The connection's first exchange: the echo is recognised once whole, the
// answer taken, and the buffer it is taken from holds none of the echo.
TEST_P(EchoLineTest, FirstExchangeOfTheConnectionIsAnswered) {
  const QByteArray answer = Exchange();
  const std::vector<std::string> buffers = Traffic(TrafficKind::kReceived);
  ASSERT_FALSE(buffers.empty());
  EXPECT_EQ(buffers.back(), ToHex(Bytes(answer.begin(), answer.end())));
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, EchoLineTest,
    testing::Values(
        EchoLineCase{"read_echo_then_answer", false, {"echo", "answer"}},
        EchoLineCase{"read_echo_and_answer_in_one_read", false, {"echo + answer"}},
        EchoLineCase{"read_echo_split_then_answer", false, {"echo<3", "echo>3", "answer"}},
        EchoLineCase{"read_echo_end_and_answer_in_one_read", false, {"echo<1", "echo>1 + answer"}},
        EchoLineCase{"read_answer_split_after_its_address_and_function", false, {"echo", "answer<2", "answer>2"}},
        EchoLineCase{"write_echo_then_answer", true, {"echo", "answer"}},
        EchoLineCase{"write_echo_and_answer_in_one_read", true, {"echo + answer"}},
        EchoLineCase{"write_echo_split_after_the_bytes_its_answer_shares", true, {"echo<6", "echo>6 + answer"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A port that gives back every frame as it is written.
class EchoingPortTest : public SessionTest {
 protected:
  size_t Echoes() const { return Traffic(TrafficKind::kEcho).size(); }

  void SetUp() override {
    SessionTest::SetUp();
    port.on_write = [this](const QByteArray& frame) { port.Receive(frame); };
  }
};

TEST_F(EchoingPortTest, EchoAloneIsNoAnswerAndTheUnitTurnsSilent) {
  QSignalSpy given_up(ReadDevice(), &UnitReply::Finished);
  ASSERT_TRUE(WaitFor([&] { return Unanswered() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return given_up.size() == 1; }));
  EXPECT_EQ(EndedAs(given_up, ReplyEnd::kUnanswered), 1);
  EXPECT_EQ(answered.size(), 0);
  EXPECT_EQ(Echoes(), 1);
  EXPECT_TRUE(Traffic(TrafficKind::kReceived).empty());
  ASSERT_EQ(silence.size(), 1);
  EXPECT_TRUE(silence[0][0].toBool());
}

TEST_F(EchoingPortTest, EveryRetryIsEchoedAndTheAnswerToOneTaken) {
  session.SetAttempts(3);
  session.SetAnswerTime(std::chrono::milliseconds(50));
  ReadDevice();
  ASSERT_TRUE(WaitForFrames(2));
  port.Receive(WithCrc("01 03 02 01 0C"));
  EXPECT_EQ(answered.size(), 1);
  EXPECT_EQ(Echoes(), 2);
  EXPECT_TRUE(session.Idle());
}

TEST_F(EchoingPortTest, QueuedRequestsAreEachEchoedAndAnswered) {
  // The echo at once, the unit's answer once the write has returned.
  port.on_write = [this](const QByteArray& frame) {
    port.Receive(frame);
    QTimer::singleShot(0, &session, [this] { port.Receive(WithCrc("01 03 02 01 0C")); });
  };
  ReadDevice();
  ReadInputs();
  ASSERT_TRUE(WaitFor([&] { return answered.size() == 2; }));
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, kReadInputs}));
  EXPECT_EQ(Echoes(), 2);
  EXPECT_EQ(Unanswered(), 0);
}

// The bootloader's "!" after a block's echo, in the same read or in its own,
// is still a "!" alone.
TEST_F(EchoingPortTest, AckAfterABlockEchoArrivesAlone) {
  const Bytes block = {0x4D, 0x65, 0x03, 0x07, 0xAA, 0xBB, 0x77};
  const std::unique_ptr<LineLease> lease = session.LeaseLine();
  QSignalSpy chunks(lease.get(), &LineLease::Received);
  port.on_write = [this](const QByteArray& frame) { port.Receive(frame + '!'); };
  lease->SendFrame(block);
  port.on_write = [this](const QByteArray& frame) {
    port.Receive(frame.left(2));
    port.Receive(frame.mid(2));
    port.Receive("!");
  };
  lease->SendFrame(block);
  ASSERT_TRUE(WaitFor([&] { return chunks.size() == 2; }));
  EXPECT_EQ(chunks[0][0].value<Bytes>(), Bytes{'!'});
  EXPECT_EQ(chunks[1][0].value<Bytes>(), Bytes{'!'});
  EXPECT_EQ(Traffic(TrafficKind::kEcho), std::vector<std::string>(2, ToHex(block)));
}

// The answer to this write happens to be the first 8 bytes of the request:
// the CRC of its 6 bytes is 02 6C, the byte count and the value's high byte.
// On a line that echoes it may be the echo's start until the time is up.
TEST_F(SessionTest, AnswerThatBeginsItsOwnRequestIsTakenWhenTheAnswerTimeIsUp) {
  LetTheLineEcho();
  Send(UnitRequest::Write(kUnit, 0x0810, 0x6C00));
  const QByteArray answer = WithCrc("01 10 08 10 00 01");
  ASSERT_TRUE(port.written.last().startsWith(answer));
  port.Receive(answer);
  EXPECT_EQ(answered.size(), 0) << "taken before it could tell it from an echo";
  ASSERT_TRUE(WaitFor([&] { return answered.size() == 1; }));
  EXPECT_EQ(Unanswered(), 0);
  EXPECT_EQ(Traffic(TrafficKind::kEcho).size(), 0);
  EXPECT_TRUE(session.Idle());
}

// On a line that has not echoed the same answer is taken at once.
TEST_F(SessionTest, AnswerThatBeginsItsOwnRequestIsTakenAtOnceOnAQuietLine) {
  Send(UnitRequest::Write(kUnit, 0x0810, 0x6C00));
  port.Receive(WithCrc("01 10 08 10 00 01"));
  EXPECT_EQ(answered.size(), 1);
  EXPECT_TRUE(session.Idle());
}

// A line that has not echoed holds nothing: each chunk is its own receive
// buffer line and is parsed at once, as on a line without an echo.
struct CleanLineCase {
  const char* name;
  bool write;  // a write of the LED register, else a read of the device
  std::vector<const char*> chunks;
  std::vector<std::string> buffers;  // after each chunk
};

class CleanLineTest : public SessionTest, public testing::WithParamInterface<CleanLineCase> {
 protected:
  void Exchange() {
    if (GetParam().write) {
      WriteLeds(0x8009);
    } else {
      ReadDevice();
    }
    for (const char* chunk : GetParam().chunks) {
      EXPECT_EQ(answered.size(), 0) << "taken before its last chunk";
      const Bytes bytes = FromHex(chunk);
      port.Receive(QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    }
    EXPECT_EQ(Traffic(TrafficKind::kReceived), GetParam().buffers);
    EXPECT_EQ(answered.size(), 1);
    EXPECT_TRUE(session.Idle());
  }
};

TEST_P(CleanLineTest, EveryChunkIsReceivedAtOnce) { Exchange(); }

// STOP and START, or another port, is a new connection: that the line
// before echoed is not assumed.
TEST_P(CleanLineTest, AfterStopAndStartFromAnEchoingLine) {
  LetTheLineEcho();
  session.Close();
  ASSERT_TRUE(WaitFor([&] { return session.State() == ConnectionState::kClosed; }));
  session.Open();
  traffic.clear();
  Exchange();
}

TEST_P(CleanLineTest, AfterAPortSwitchFromAnEchoingLine) {
  LetTheLineEcho();
  session.SwitchPort("another");
  ASSERT_TRUE(port.Connected());
  traffic.clear();
  Exchange();
}

INSTANTIATE_TEST_SUITE_P(Chunks, CleanLineTest,
                         testing::Values(CleanLineCase{"read_answer_split_after_its_address_and_function",
                                                       false,
                                                       {"01 03", "02 01 0C B9 D1"},
                                                       {"01 03", "01 03 02 01 0C B9 D1"}},
                                         CleanLineCase{"write_answer_split_inside_what_it_shares_with_its_request",
                                                       true,
                                                       {"01 10 00", "02 00 01 A0 09"},
                                                       {"01 10 00", "01 10 00 02 00 01 A0 09"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The firmware update holds the line: nothing else reaches the unit until it
// lets go.
class LineLeaseTest : public SessionTest {};

TEST_F(LineLeaseTest, OtherRequestsEndAtOnceNeverSentWhileTheHolderSends) {
  std::unique_ptr<LineLease> lease = session.LeaseLine();
  UnitReply* other = ReadInputs();
  EXPECT_EQ(other->end(), ReplyEnd::kLineLost);
  EXPECT_EQ(other->error(), ReplyError::kLineTaken);
  QSignalSpy other_ended(other, &UnitReply::Finished);
  UnitReply* own = lease->Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister));
  QSignalSpy own_ended(own, &UnitReply::Finished);
  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_TRUE(WaitFor([&] { return !other_ended.isEmpty(); }));
  EXPECT_EQ(EndedAs(own_ended, ReplyEnd::kAnswered), 1);
  EXPECT_EQ(Written(), std::vector<std::string>{kReadDevice});
  EXPECT_EQ(Traffic(TrafficKind::kNotSent), std::vector<std::string>{kReadInputs});
  EXPECT_TRUE(log.failures.empty()) << "a refusal of the lease is no failure of the port";

  lease.reset();
  ReadInputs();
  EXPECT_EQ(Written().back(), kReadInputs);
}

TEST_F(LineLeaseTest, RequestsGivenBeforeTheLeaseStillGoOutFirst) {
  ReadDevice();
  QSignalSpy before_ended(ReadInputs(), &UnitReply::Finished);
  const std::unique_ptr<LineLease> lease = session.LeaseLine();
  lease->Send(UnitRequest::Write(kUnit, kDeviceRegister, ResetCommand()), RequestKind::kRestart);
  port.Receive(WithCrc("01 03 02 01 0C"));
  port.Receive(WithCrc("01 03 02 00 00"));
  EXPECT_EQ(EndedAs(before_ended, ReplyEnd::kAnswered), 1);
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, kReadInputs, "01 10 00 64 00 01 02 00 01 6F B4"}));
}

TEST_F(LineLeaseTest, StopsTheAutomaticReadingWhichSkipsItsTurnsUntilLetGo) {
  QSignalSpy stopped(&session, &Session::AutoReadStopped);
  session.StartAutoRead();
  ASSERT_TRUE(WaitForFrames(1));
  std::unique_ptr<LineLease> lease = session.LeaseLine();
  EXPECT_FALSE(session.AutoReading());
  EXPECT_EQ(stopped.size(), 1);

  // Started again meanwhile, its turns pass while the holder's own
  // request waits out its answer time.
  port.written.clear();
  session.StartAutoRead();
  QSignalSpy own_ended(lease->Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister), RequestKind::kSideRead),
                       &UnitReply::Finished);
  ASSERT_TRUE(WaitFor([&] { return !own_ended.isEmpty(); }));
  EXPECT_EQ(Written(), std::vector<std::string>{kReadDevice});

  lease.reset();
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(Written().back(), "01 03 00 01 00 07 55 C8");
}

TEST_F(LineLeaseTest, IsHeldByOneAtATime) {
  const std::unique_ptr<LineLease> lease = session.LeaseLine();
  EXPECT_THROW(session.LeaseLine(), std::logic_error);
}

// What the line did while a request waited, kept on its reply attempt by
// attempt, and counted the same in the statistics. The unit of the test
// gives back the same after each of two attempts.
struct AccountCase {
  const char* name;
  // After each write: "echo" (the frame written comes back), hex bytes, or
  // nothing.
  const char* gives_back;
  SilenceCause cause;
  // The counts of both attempts, those not named 0 ("written", "timed out",
  // "silent", "echo only", "cut short", "held", "echoes", "bytes", "bad CRC",
  // "other address", "answered from", "other function", "mismatch").
  std::map<std::string, uint64_t> counts;
};

std::map<std::string, uint64_t> CountsOf(const LineAccount& a) {
  const std::map<std::string, uint64_t> all{{"written", a.written},
                                            {"timed out", a.timed_out},
                                            {"silent", a.silent},
                                            {"echo only", a.echo_only},
                                            {"cut short", a.cut_short},
                                            {"held", a.held},
                                            {"echoes", a.echoes},
                                            {"bytes", a.bytes},
                                            {"bad CRC", a.bad_crc},
                                            {"other address", a.other_address},
                                            {"answered from", a.other_address_seen},
                                            {"other function", a.other_function},
                                            {"mismatch", a.mismatch}};
  std::map<std::string, uint64_t> named;
  for (const auto& [name, count] : all) {
    if (count != 0) named[name] = count;
  }
  return named;
}

class LineAccountTest : public SessionTest, public testing::WithParamInterface<AccountCase> {};

TEST_P(LineAccountTest, TheReplyKeepsWhatTheLineDidAndTheStatisticsCountIt) {
  session.SetAttempts(2);
  const std::string gives_back = GetParam().gives_back;
  port.on_write = [this, gives_back](const QByteArray& frame) {
    if (gives_back == "echo") {
      port.Receive(frame);
    } else if (!gives_back.empty()) {
      QTimer::singleShot(0, &session, [this, gives_back] { port.Receive(Wire(gives_back.c_str())); });
    }
  };
  UnitReply* reply = ReadDevice();
  std::optional<LineAccount> account;
  QObject::connect(reply, &UnitReply::Finished, [&] { account = reply->account(); });
  ASSERT_TRUE(WaitFor([&] { return account.has_value(); }));

  EXPECT_EQ(reply->end(), ReplyEnd::kUnanswered);
  EXPECT_EQ(CauseOf(*account), GetParam().cause);
  EXPECT_EQ(CountsOf(*account), GetParam().counts);
  // Each line left unanswered carries its own attempt's part.
  std::vector<SilenceCause> told;
  for (const TrafficEvent& event : traffic) {
    if (event.kind != TrafficKind::kUnanswered) continue;
    ASSERT_TRUE(event.account.has_value());
    told.push_back(CauseOf(*event.account));
    EXPECT_EQ(event.account->written, 1u);
  }
  EXPECT_EQ(told, std::vector<SilenceCause>(2, GetParam().cause));
  const LineStatistics& counted = session.Statistics();
  EXPECT_EQ(counted.sent(), account->written);
  EXPECT_EQ(counted.unanswered(), account->timed_out);
  EXPECT_EQ(counted.bad_crc(), account->bad_crc);
  EXPECT_EQ(counted.cut_short(), account->cut_short);
  EXPECT_EQ(counted.echoes(), account->echoes);
  EXPECT_EQ(counted.other_address(), account->other_address);
  EXPECT_EQ(counted.mismatched(), account->mismatch + account->other_function);
  ASSERT_TRUE(counted.last_unanswered().has_value());
  EXPECT_EQ(counted.last_unanswered()->asked, kUnit);
  EXPECT_EQ(CauseOf(counted.last_unanswered()->account), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, LineAccountTest,
    testing::Values(
        AccountCase{"nothing_at_all", "", SilenceCause::kSilent, {{"written", 2}, {"timed out", 2}, {"silent", 2}}},
        AccountCase{"the_echo_alone",
                    "echo",
                    SilenceCause::kEchoOnly,
                    {{"written", 2}, {"timed out", 2}, {"echo only", 2}, {"echoes", 2}}},
        AccountCase{"an_answer_with_a_bad_crc",
                    "01 03 02 00 2A 00 00",
                    SilenceCause::kGarbled,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 14}, {"bad CRC", 2}}},
        // Its data byte looks like the address: the start there waits for
        // more, inside the damaged frame.
        AccountCase{"an_answer_with_a_bad_crc_and_the_address_inside",
                    "01 03 02 00 01 00 00",
                    SilenceCause::kGarbled,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 14}, {"bad CRC", 2}}},
        AccountCase{"noise_then_the_start_of_an_answer",
                    "FF 01 03 02",
                    SilenceCause::kCutShort,
                    {{"written", 2}, {"timed out", 2}, {"cut short", 2}, {"held", 3}, {"bytes", 8}}},
        AccountCase{"noise_that_makes_no_frame",
                    "FF 7E FF",
                    SilenceCause::kGarbled,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 6}}},
        AccountCase{"the_answer_of_another_address",
                    "02 03 02 01 0C FD D1",
                    SilenceCause::kOtherAddress,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 14}, {"other address", 2}, {"answered from", 2}}},
        AccountCase{"the_start_of_an_answer",
                    "01 03 02",
                    SilenceCause::kCutShort,
                    {{"written", 2}, {"timed out", 2}, {"cut short", 2}, {"held", 3}, {"bytes", 6}}},
        AccountCase{"a_byte_count_of_a_longer_read",
                    "01 03 04 00 00 00 00 FA 33",
                    SilenceCause::kMismatch,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 18}, {"mismatch", 2}}},
        AccountCase{"a_write_echo_to_a_read",
                    "01 10 00 64 00 01 40 16",
                    SilenceCause::kMismatch,
                    {{"written", 2}, {"timed out", 2}, {"bytes", 16}, {"other function", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A slow unit: each answer comes after its answer time has run out. The
// requests of the same shape take turns; every answer is taken for its own
// request, late, and never for the next one's.
class SlowUnitTest : public SessionTest {
 protected:
  // What the unit holds: the display 042, version 0.13 in the mode 0.
  static QByteArray AnswerTo(const QByteArray& frame) {
    const bool device = static_cast<uint8_t>(frame.at(3)) == kDeviceRegister;
    return WithCrc(device ? "01 03 02 0D 00" : "01 03 02 00 2A");
  }

  void SetUp() override {
    SessionTest::SetUp();
    // Between the answer time and the end of the guard after it.
    port.on_write = [this](const QByteArray& frame) {
      QTimer::singleShot(timings.answer_time * 3 / 2, &session, [this, frame] { port.Receive(AnswerTo(frame)); });
    };
  }

  // Two reads of one register each, the display's and the device's, in
  // turns; what each answer said, by the register it was taken for.
  std::vector<std::pair<uint16_t, UnitAnswer>> ReadInTurns(int reads) {
    std::vector<std::pair<uint16_t, UnitAnswer>> taken;
    const auto keep = [&taken](const UnitRequest& request, const UnitAnswer& answer) {
      taken.emplace_back(request.RegisterAddress(), answer);
    };
    QObject::connect(&session, &Session::AnsweredLate, &session, keep);
    for (int n = 0; n < reads; ++n) {
      const uint16_t register_address = n % 2 == 0 ? kDisplayRegister : kDeviceRegister;
      UnitReply* reply = session.Send(UnitRequest::Read(kUnit, register_address, kOneRegister));
      QObject::connect(reply, &UnitReply::Finished, &session, [&keep, reply](ReplyEnd end) {
        if (end == ReplyEnd::kAnswered) keep(reply->request(), reply->answer());
      });
      const size_t before = taken.size();
      if (!WaitFor([&] { return taken.size() > before; })) break;
    }
    return taken;
  }

  static bool Right(uint16_t register_address, const UnitAnswer& answer) {
    const auto* read = std::get_if<ReadAnswer>(&answer);
    if (read == nullptr) return false;
    if (register_address == kDeviceRegister) return read->device && read->device->firmware_version == 13;
    return read->display && read->display->number == 42;
  }
};

TEST_F(SlowUnitTest, SentOnceEachAnswerIsTheLateAnswerOfItsOwnRequest) {
  constexpr int kReads = 6;
  const auto taken = ReadInTurns(kReads);
  ASSERT_EQ(taken.size(), static_cast<size_t>(kReads));
  for (size_t n = 0; n < taken.size(); ++n) {
    EXPECT_EQ(taken[n].first, n % 2 == 0 ? kDisplayRegister : kDeviceRegister) << n;
    EXPECT_TRUE(Right(taken[n].first, taken[n].second)) << n;
  }
  EXPECT_EQ(Written().size(), static_cast<size_t>(kReads));
  EXPECT_EQ(session.Statistics().late(), static_cast<uint64_t>(kReads));
  EXPECT_EQ(session.Statistics().unanswered(), static_cast<uint64_t>(kReads));
  EXPECT_EQ(session.Statistics().answered(), 0u);
  // Counted with the time they really took.
  ASSERT_TRUE(session.Statistics().answer_times().has_value());
  EXPECT_GT(session.Statistics().answer_times()->least, timings.answer_time);
}

// With retries the answer that comes while the retry waits for the line to
// go quiet answers the reply itself, and no copy is sent for nothing.
TEST_F(SlowUnitTest, WithRetriesTheReplyIsAnsweredAndNoCopyGoesOut) {
  session.SetAttempts(3);
  constexpr int kReads = 4;
  const auto taken = ReadInTurns(kReads);
  ASSERT_EQ(taken.size(), static_cast<size_t>(kReads));
  for (size_t n = 0; n < taken.size(); ++n) EXPECT_TRUE(Right(taken[n].first, taken[n].second)) << n;
  EXPECT_EQ(Written().size(), static_cast<size_t>(kReads));
  EXPECT_EQ(late.size(), 0) << "each reply took its own answer";
  EXPECT_EQ(session.Statistics().late(), static_cast<uint64_t>(kReads));
}

// An answer to a request sent twice may be the first copy's: the second's
// may still come, and the next request does not take it.
TEST_F(SessionTest, AnAnswerToARequestSentTwiceKeepsTheLineGuardedForTheOtherCopy) {
  session.SetAttempts(2);
  UnitReply* first = ReadDevice();
  ASSERT_TRUE(WaitForFrames(2));
  QSignalSpy first_answered(first, &UnitReply::Finished);
  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_EQ(EndedAs(first_answered, ReplyEnd::kAnswered), 1);
  UnitReply* next = Send(UnitRequest::Read(kUnit, kDisplayRegister, kOneRegister));
  QSignalSpy next_answered(next, &UnitReply::Finished);
  EXPECT_EQ(Written().size(), 2u) << "the next request went out while the second copy's answer was owed";
  // The second copy's answer: the same shape as the next request's.
  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_TRUE(WaitForFrames(3));
  EXPECT_EQ(next_answered.size(), 0);
  port.Receive(WithCrc("01 03 02 00 2A"));
  ASSERT_EQ(next_answered.size(), 1);
  EXPECT_EQ(next->end(), ReplyEnd::kAnswered);
  EXPECT_EQ(std::get<ReadAnswer>(next->answer()).display->number, 42);
}

// The late answer cannot be taken by a request to another address: that
// one goes out at once, while the next to the silent one waits.
TEST_F(SessionTest, AfterAnUnansweredRequestOnlyTheSameAddressWaitsForQuiet) {
  QSignalSpy first_ended(ReadDevice(), &UnitReply::Finished);
  Send(UnitRequest::Read(BusAddress(9), kDeviceRegister, kOneRegister), RequestKind::kProbe);
  ReadInputs();
  ASSERT_TRUE(WaitFor([&] { return !first_ended.isEmpty(); }));
  EXPECT_EQ(Written(), (std::vector<std::string>{kReadDevice, "09 03 00 64 00 01 C4 9D"}));
  port.Receive(WithCrc("09 03 02 01 0C"));
  EXPECT_EQ(Written().size(), 2u) << "the request to the silent unit went out before the line was quiet";
  ASSERT_TRUE(WaitForFrames(3));
  EXPECT_EQ(Written().back(), kReadInputs);
}

// A line that never goes quiet holds the next request no longer than a few
// answer times.
TEST_F(SessionTest, NoiseThatNeverStopsHoldsTheNextRequestOnlySoLong) {
  ReadDevice();
  ReadInputs();
  QTimer noise;
  QObject::connect(&noise, &QTimer::timeout, [this] { port.Receive(Wire("FF")); });
  noise.start(timings.late_answer_guard / 4);
  ASSERT_TRUE(WaitForFrames(2));
  EXPECT_EQ(Written().back(), kReadInputs);
}

// A fresh connection listens before its first request: what it hears then
// answers nothing asked, and is set aside as what it is.
class FirstQuietTest : public testing::Test {
 protected:
  FakeComPort port;
  FailureLog log;
  const Timings timings = [] {
    Timings quiet = QuickTimings();
    quiet.first_quiet = std::chrono::milliseconds(50);
    return quiet;
  }();
  Session session{port.Maker(), log, timings};
  std::vector<TrafficEvent> traffic;

  void SetUp() override {
    QObject::connect(&session, &Session::Traffic, [this](const TrafficEvent& event) { traffic.push_back(event); });
  }
};

TEST_F(FirstQuietTest, WhatComesBeforeTheFirstRequestIsSetAsideAndTheRequestAnsweredByItsOwn) {
  session.Open();
  UnitReply* reply = session.Send(UnitRequest::Read(kUnit, kDeviceRegister, kOneRegister));
  QSignalSpy answered(reply, &UnitReply::Finished);
  // Another program's late answer, of the same shape.
  port.Receive(WithCrc("01 03 02 00 2A"));
  EXPECT_TRUE(port.written.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.written.isEmpty(); }, kPatienceMs));
  port.Receive(WithCrc("01 03 02 01 0C"));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(reply->end(), ReplyEnd::kAnswered);
  EXPECT_EQ(reply->answer(), kDeviceAnswer);
  EXPECT_EQ(session.Statistics().set_aside(), 7u);
  ASSERT_FALSE(traffic.empty());
  EXPECT_EQ(traffic.front().kind, TrafficKind::kSetAside);
  EXPECT_EQ(ToHex(traffic.front().bytes), "01 03 02 00 2A 39 9B");
}

}  // namespace
}  // namespace kvx
