// kvxctl and a unit that does not give its answer: why, named against the
// virtual unit playing each cause, in the run's language and under --json;
// and a slow unit, whose late answers are never taken for the next
// request's, also from one run to the next.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <tuple>

#include "sim/device_model.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/played_causes.h"

namespace kvx {
namespace {

size_t LineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

class KvxctlCauseTest : public KvxctlTest, public testing::WithParamInterface<std::tuple<PlayedCause, bool>> {};

// One line, the port and then why; the same message under --json, with the
// cause's name and its counts. Whatever the cause, the exit code is 3.
TEST_P(KvxctlCauseTest, TheFailureNamesTheCauseInTextAndJson) {
  const PlayedCause& played = std::get<0>(GetParam());
  const bool polish = std::get<1>(GetParam());
  unit->WithModel([&played](sim::DeviceModel& model) {
    sim::Faults faults;
    played.play(faults, false);
    model.SetFaults(faults);
  });
  QStringList args{"read", "device", "--port", Port()};
  if (polish)
    args << "--lang"
         << "pl";
  const std::string said = "kvxctl: " + Port().toStdString() + ": " + (polish ? played.polish : played.english);

  const Ran text = Kvxctl(args);
  EXPECT_EQ(text.exit_code, 3) << text.err;
  EXPECT_EQ(text.err.rfind(said, 0), 0u) << text.err;
  EXPECT_EQ(LineCount(text.err), 1u) << text.err;

  const Ran json = Kvxctl(args << "--json");
  EXPECT_EQ(json.exit_code, 3) << json.err;
  ASSERT_EQ(LineCount(json.err), 1u) << json.err;
  const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(json.err)).object();
  EXPECT_EQ(error.value("error").toString(), "no_answer") << json.err;
  EXPECT_EQ(error.value("exit_code").toInt(), 3) << json.err;
  EXPECT_EQ(error.value("cause").toString(), played.code) << json.err;
  EXPECT_EQ(("kvxctl: " + error.value("message").toString()).toStdString().rfind(said, 0), 0u) << json.err;
  const QJsonObject counts = error.value("counts").toObject();
  EXPECT_EQ(counts.value("attempts").toInt(), 3) << json.err;
  EXPECT_EQ(counts.value(played.count).toInt(), played.three_attempts) << json.err;
}

INSTANTIATE_TEST_SUITE_P(Causes, KvxctlCauseTest, testing::Combine(testing::ValuesIn(PlayedCauses()), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_in_polish" : "_in_english");
                         });

// A unit that answers past the answer time, as --delay-ms 310, 400 and 590
// do past the designed 300 ms, within the guard after it: kvxctl's runs
// read the display (with a short answer time, as a script in a hurry gives
// it) and the device in turns, each a run of its own, and each prints its
// own value, never the other run's answer.
class KvxctlSlowUnitTest : public KvxctlTest, public testing::WithParamInterface<int> {
 protected:
  // As the program runs, a fresh connection listens before it asks; the
  // guard is long beside the answer time, so that a busy machine's delays
  // keep the late answers within it.
  Timings timings = [] {
    Timings quick = QuickTimings();
    quick.late_answer_guard = 2 * quick.answer_time;
    quick.first_quiet = std::chrono::milliseconds(30);
    return quick;
  }();

  void SetUp() override {
    KvxctlTest::SetUp();
    if (IsSkipped()) return;
    unit->WithModel([this](sim::DeviceModel& model) {
      model.state().display = 0x0507;
      model.state().firmware_version = 13;
      sim::Faults faults;
      faults.answer_delay = timings.answer_time * GetParam() / 300;
      model.SetFaults(faults);
    });
  }
};

TEST_P(KvxctlSlowUnitTest, ReadsInTurnsPrintTheirOwnValues) {
  const QString hurried = QString::number(timings.answer_time.count() / 2);
  for (int round = 0; round < 8; ++round) {
    const Ran display = Kvxctl({"read", "display", "--timeout", hurried, "--port", Port()}, timings);
    EXPECT_EQ(display.exit_code, 0) << display.err;
    EXPECT_EQ(display.out, "display 263 codes 1,0,0\n") << round;
    const Ran device = Kvxctl({"read", "device", "--port", Port()}, timings);
    EXPECT_EQ(device.exit_code, 0) << device.err;
    EXPECT_EQ(device.out, "firmware 0.13 mode Mod Bus\n") << round;
  }
}

INSTANTIATE_TEST_SUITE_P(DelaysInMsOf300, KvxctlSlowUnitTest, testing::Values(310, 400, 590),
                         [](const auto& info) { return "answer_after_" + std::to_string(info.param); });

// monitor counts a late answer as late, with the time it took, and never
// as the answer to the poll after it.
TEST_F(KvxctlTest, MonitorCountsLateAnswersAsLate) {
  const Timings timings = QuickTimings();
  unit->WithModel([&timings](sim::DeviceModel& model) {
    model.state().display = 0x0507;
    sim::Faults faults;
    faults.answer_delay = timings.answer_time * 4 / 3;
    model.SetFaults(faults);
  });
  const Ran ran = Kvxctl({"monitor", "--readings", "3", "--json", "--port", Port()}, timings);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> split;
    size_t from = 0;
    for (size_t end = ran.out.find('\n'); end != std::string::npos; end = ran.out.find('\n', from)) {
      split.push_back(ran.out.substr(from, end - from));
      from = end + 1;
    }
    return split;
  }();
  ASSERT_EQ(lines.size(), 2u) << ran.out;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object().value("display").toInt(), 263);
  const QJsonObject statistics =
      QJsonDocument::fromJson(QByteArray::fromStdString(lines[1])).object().value("statistics").toObject();
  EXPECT_EQ(statistics.value("late").toInt(), statistics.value("unanswered").toInt()) << lines[1];
  EXPECT_GE(statistics.value("late").toInt(), 3) << lines[1];
  EXPECT_EQ(statistics.value("answered").toInt(), 0) << lines[1];
  EXPECT_EQ(statistics.value("last_unanswered").toObject().value("cause").toString(), "late") << lines[1];
  EXPECT_GT(statistics.value("answer_time_ms").toObject().value("least").toDouble(),
            static_cast<double>(timings.answer_time.count()))
      << lines[1];
}

}  // namespace
}  // namespace kvx
