// kvxctl station: a production line's ports, each taking the units plugged
// into it one after another, against virtual units on pseudo-terminals, in
// the test's process on small timings.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/port_labels.h"
#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/cli/terminal_screen.h"

namespace kvx {
namespace {

constexpr std::chrono::seconds kPatience{60};

std::vector<QJsonObject> JsonLines(const std::string& text) {
  std::vector<QJsonObject> lines;
  for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

uint64_t UpdatesOf(sim::VirtualUnit& unit) {
  return unit.WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); });
}

uint64_t FramesOf(sim::VirtualUnit& unit) {
  return unit.WithModel([](const sim::DeviceModel& model) { return model.frames_received(); });
}

uint64_t DataFramesOf(sim::VirtualUnit& unit) {
  return unit.WithModel([](const sim::DeviceModel& model) { return model.data_frames_received(); });
}

// The states a port's progress lines told under --json, in order, each
// once in a row.
QStringList StatesOf(const std::string& err, const QString& port) {
  QStringList states;
  for (const QJsonObject& line : JsonLines(err)) {
    if (line.value("progress").toString() != "station" || line.value("port").toString() != port) continue;
    const QString state = line.value("state").toString();
    if (states.isEmpty() || states.back() != state) states << state;
  }
  return states;
}

// What a port in trouble is told, with the small timings' reopen wait (the
// program's 2 s is in program_test.cpp).
std::string TriesAgain() {
  return "the station tries it again every " +
         QString::number(static_cast<double>(QuickTimings().station_reopen_wait.count()) / 1000.0).toStdString() + " s";
}

class KvxctlStationTest : public KvxctlTest {
 protected:
  QString File() { return Write("update.kvx", FirmwareFileOf(PayloadOf(2 * 128))); }

  // The station as a production line runs it: in the background.
  std::unique_ptr<InProcessKvxctl> StartStation(const QStringList& args) {
    return std::make_unique<InProcessKvxctl>(QStringList{"station", File(), "--json"} + args);
  }

  // Spins the station's event loop until the unit's model holds condition.
  static bool SpinUntilUnit(InProcessKvxctl& station, sim::VirtualUnit& on,
                            const std::function<bool(const sim::DeviceModel&)>& condition) {
    return station.SpinUntil(
        [&] { return on.WithModel([&](const sim::DeviceModel& model) { return condition(model); }); },
        static_cast<int>(std::chrono::milliseconds(kPatience).count()));
  }
};

// Two ports, a unit on each: each is taken once, updated and verified, and
// the tally counts both.
TEST_F(KvxctlStationTest, TwoPortsTakeTheirUnitsOnceEach) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  const QString report = dir.filePath("station.jsonl");
  const Ran ran = Kvxctl({"station", File(), "--port", Port(), "--port", QString::fromStdString(second->port_path()),
                          "--count", "2", "--report", report, "--json"});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), 1u);
  EXPECT_EQ(UpdatesOf(*second), 1u);
  const std::vector<QJsonObject> lines = JsonLines(ran.out);
  ASSERT_EQ(lines.size(), 3u) << ran.out;
  QStringList ports;
  for (size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(lines[n].value("result").toString(), "done");
    EXPECT_EQ(lines[n].value("verified").toBool(), true);
    EXPECT_EQ(lines[n].value("firmware_after").toString(), "0.12");
    ports << lines[n].value("port").toString();
  }
  ports.sort();
  QStringList expected{Port(), QString::fromStdString(second->port_path())};
  expected.sort();
  EXPECT_EQ(ports, expected);
  EXPECT_EQ(lines[2].value("tally").toString(), "station");
  EXPECT_EQ(lines[2].value("done").toInt(), 2);
  EXPECT_EQ(lines[2].value("failed").toInt(), 0);
  // Its count reached while the other unit was updated: nobody asked it to
  // stop, and nothing says so.
  EXPECT_EQ(ran.err.find("stopping"), std::string::npos) << ran.err;

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<QJsonObject> recorded = JsonLines(file.readAll().toStdString());
  ASSERT_EQ(recorded.size(), 2u);
  for (const QJsonObject& line : recorded) EXPECT_EQ(line.value("verified").toBool(), true);
}

// A unit that stays plugged in is left alone; once it stops answering (it
// was unplugged) the next one plugged into the same port is taken.
TEST_F(KvxctlStationTest, AUnitUnpluggedAndReplacedIsTakenAgain) {
  const auto station = StartStation({"--port", Port(), "--count", "2"});

  ASSERT_TRUE(
      SpinUntilUnit(*station, *unit, [](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  // Still there: asked again and again, never updated twice.
  const uint64_t after_update = FramesOf(*unit);
  ASSERT_TRUE(SpinUntilUnit(*station, *unit, [after_update](const sim::DeviceModel& model) {
    return model.frames_received() >= after_update + 6;
  }));
  EXPECT_EQ(UpdatesOf(*unit), 1u);

  // Unplugged: it answers nothing, and the station asks whether a unit is
  // there.
  const uint64_t unplugged_at = FramesOf(*unit);
  unit->WithModel([unplugged_at](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_from_frame = unplugged_at + 1;
    model.SetFaults(faults);
  });
  ASSERT_TRUE(SpinUntilUnit(*station, *unit, [unplugged_at](const sim::DeviceModel& model) {
    return model.frames_received() >= unplugged_at + 6;
  }));
  // Another unit in its place.
  unit->WithModel([](sim::DeviceModel& model) { model.SetFaults({}); });

  const Ran ran = station->Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), 2u);
  const std::vector<QJsonObject> lines = JsonLines(ran.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("done").toInt(), 2) << ran.out;
}

// Two ports with their units, told as they go: neither is called closed,
// since neither is.
TEST_F(KvxctlStationTest, APortIsCalledClosedOnlyWhenItIs) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  const QString other = QString::fromStdString(second->port_path());
  const Ran ran =
      Kvxctl({"station", File(), "--port", Port(), "--port", other, "--count", "2", "--json", "--progress"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  for (const QString& port : {Port(), other}) {
    const QStringList states = StatesOf(ran.err, port);
    ASSERT_FALSE(states.isEmpty()) << ran.err;
    EXPECT_EQ(states.front(), "waiting") << ran.err;
    EXPECT_FALSE(states.contains("closed")) << ran.err;
    EXPECT_FALSE(states.contains("opening")) << ran.err;
  }
}

// A unit that never comes back stays told as failed, with its reason, until
// the next unit is taken on its port: its silence is not taken for its
// removal, and it is never looked for in its bootloader, which would update
// it a second time.
TEST_F(KvxctlStationTest, AFailedUnitStaysFailedUntilTheNextIsTaken) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_after_update = true;
    model.SetFaults(faults);
  });
  const auto station = StartStation({"--port", Port(), "--count", "2", "--progress"});
  ASSERT_TRUE(station->SpinUntil([&] { return JsonLines(station->out()).size() == 1; },
                                 static_cast<int>(std::chrono::milliseconds(kPatience).count())));
  EXPECT_EQ(JsonLines(station->out()).front().value("result").toString(), "failed");
  // Asked well over a look's wait since: still failed, and nothing but
  // questions reached it.
  const uint64_t data_frames = DataFramesOf(*unit);
  const uint64_t failed_at = FramesOf(*unit);
  ASSERT_TRUE(SpinUntilUnit(*station, *unit, [failed_at](const sim::DeviceModel& model) {
    return model.frames_received() >= failed_at + 20;
  }));
  EXPECT_EQ(DataFramesOf(*unit), data_frames);
  EXPECT_EQ(UpdatesOf(*unit), 1u);
  const std::vector<QJsonObject> told = JsonLines(station->err());
  const auto last_state =
      std::find_if(told.rbegin(), told.rend(), [](const QJsonObject& line) { return line.contains("state"); });
  ASSERT_NE(last_state, told.rend()) << station->err();
  EXPECT_EQ(last_state->value("state").toString(), "failed");
  EXPECT_EQ(last_state->value("error").toString(), "not_back");
  EXPECT_TRUE(last_state->value("message").toString().startsWith("the unit did not come back"))
      << last_state->value("message").toString().toStdString();

  // The next unit: it answers, and is taken.
  unit->WithModel([](sim::DeviceModel& model) { model.SetFaults({}); });
  const Ran ran = station->Finish();
  EXPECT_EQ(ran.exit_code, 1) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), 2u);
  const QStringList states = StatesOf(ran.err, Port());
  const qsizetype failed = states.indexOf("failed");
  ASSERT_GE(failed, 0) << ran.err;
  EXPECT_EQ(states.mid(failed), (QStringList{"failed", "updating", "verifying", "stopped"})) << ran.err;
}

// A port that hears nothing looks for a unit waiting in its bootloader: the
// restart request and the first block, once each time. Nobody acknowledges
// it while the unit is silent, and that leaves no line; once the unit
// listens (its bootloader answers), it is found and updated.
TEST_F(KvxctlStationTest, AUnitWaitingInItsBootloaderIsFoundAndUpdated) {
  unit->WithModel([](sim::DeviceModel& model) {
    model.SetListenTime(std::chrono::seconds(60));
    sim::Faults faults;
    faults.silent_from_frame = 1;
    model.SetFaults(faults);
  });
  const QString report = dir.filePath("station.jsonl");
  const auto station = StartStation({"--port", Port(), "--count", "1", "--report", report});
  ASSERT_TRUE(
      SpinUntilUnit(*station, *unit, [](const sim::DeviceModel& model) { return model.data_frames_received() >= 2; }));
  EXPECT_EQ(station->out(), "");
  EXPECT_EQ(UpdatesOf(*unit), 0u);

  unit->WithModel([](sim::DeviceModel& model) { model.SetFaults({}); });
  const Ran ran = station->Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), 1u);
  const std::vector<QJsonObject> lines = JsonLines(ran.out);
  ASSERT_EQ(lines.size(), 2u) << ran.out;
  EXPECT_EQ(lines[0].value("result").toString(), "done");
  EXPECT_EQ(lines[0].value("firmware_before"), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(lines[0].value("firmware_after").toString(), "0.12");
  EXPECT_EQ(lines[0].value("verified").toBool(), true);
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(JsonLines(file.readAll().toStdString()).size(), 1u);
}

// A station that has taken its count while another port looks for a unit
// in its bootloader waits for the look to end, and that look, finding
// nobody, leaves no line.
TEST_F(KvxctlStationTest, AStationEndsAfterALookThatFoundNobody) {
  std::optional<sim::VirtualUnit> silent;
  if (!StartAnotherUnit(silent)) GTEST_SKIP() << "no second pseudo-terminal";
  silent->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_from_frame = 1;
    model.SetFaults(faults);
  });
  // The empty port looks almost at once, and long; the unit answers late,
  // so that it is taken while that look runs.
  Timings timings = QuickTimings();
  timings.station_bootloader_look = std::chrono::milliseconds(1);
  timings.block_ack_timeout = std::chrono::milliseconds(1000);
  timings.answer_time = std::chrono::milliseconds(500);
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.answer_delay = std::chrono::milliseconds(150);
    model.SetFaults(faults);
  });
  const QString quiet = QString::fromStdString(silent->port_path());
  const Ran ran =
      InProcessKvxctl({"station", File(), "--port", quiet, "--port", Port(), "--count", "1", "--json"}, timings)
          .Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_GE(DataFramesOf(*silent), 1u);
  const std::vector<QJsonObject> lines = JsonLines(ran.out);
  ASSERT_EQ(lines.size(), 2u) << ran.out;
  EXPECT_EQ(lines[0].value("port").toString(), Port());
  EXPECT_EQ(lines[1].value("done").toInt(), 1);
}

// A unit that runs the version expected already is told so and left as it
// is; --force updates it all the same.
struct AlreadyCase {
  const char* name;
  QStringList options;
  const char* result;
  uint64_t updates;
  const char* tally;
};

class KvxctlStationAlreadyTest : public KvxctlStationTest, public testing::WithParamInterface<AlreadyCase> {};

TEST_P(KvxctlStationAlreadyTest, IsUpdatedOnlyWhenForced) {
  const Ran ran = Kvxctl(QStringList{"station", File(), "--port", Port(), "--count", "1", "--expect-version", "0.12"} +
                         GetParam().options);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), GetParam().updates);
  EXPECT_NE(ran.out.find(GetParam().tally), std::string::npos) << ran.out;
  const Ran json =
      Kvxctl(QStringList{"station", File(), "--port", Port(), "--count", "1", "--expect-version", "0.12", "--json"} +
             GetParam().options);
  const QJsonObject line = JsonLines(json.out).front();
  EXPECT_EQ(line.value("result").toString(), GetParam().result);
  EXPECT_EQ(line.value("verified").toBool(), true);
  EXPECT_EQ(line.value("firmware_before").toString(), "0.12");
  EXPECT_EQ(line.value("firmware_after").toString(), "0.12");
}

INSTANTIATE_TEST_SUITE_P(
    Versions, KvxctlStationAlreadyTest,
    testing::Values(AlreadyCase{"already", {}, "already", 0, "station: 0 done, 0 failed, 1 already\n"},
                    AlreadyCase{"forced", {"--force"}, "done", 1, "station: 1 done, 0 failed\n"}),
    [](const testing::TestParamInfo<AlreadyCase>& info) { return std::string(info.param.name); });

// --check: after the read-back, the end-of-line check shows the unit's
// lights and outputs in turn and reads its inputs; its result is the unit's.
struct CheckCase {
  const char* name;
  QStringList options;
  int exit_code;
  const char* result;
  const char* check;
  const char* error;
  const char* said;  // on standard error
};

class KvxctlStationCheckTest : public KvxctlStationTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(KvxctlStationCheckTest, TheCheckDecidesTheUnitsResult) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0181; });
  const QString report = dir.filePath("station.jsonl");
  const Ran ran = Kvxctl(
      QStringList{"station", File(), "--port", Port(), "--count", "1", "--report", report, "--json", "--progress"} +
      GetParam().options);
  EXPECT_EQ(ran.exit_code, GetParam().exit_code) << ran.err;
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const std::vector<QJsonObject> recorded = JsonLines(file.readAll().toStdString());
  ASSERT_EQ(recorded.size(), 1u);
  const QJsonObject& line = recorded.front();
  EXPECT_EQ(line.value("result").toString(), GetParam().result);
  EXPECT_EQ(line.value("update").toString(), "done");
  EXPECT_EQ(line.value("verified").toBool(), true);
  EXPECT_EQ(line.value("check").toString(), GetParam().check);
  EXPECT_EQ(line.value("inputs").toString(), "0x0181");
  EXPECT_EQ(line.value("error").toString(), GetParam().error);
  // The port tells the check between the read-back and the unit's end.
  EXPECT_TRUE(StatesOf(ran.err, Port()).join(' ').startsWith("waiting updating verifying checking ")) << ran.err;
  EXPECT_NE(ran.err.find(GetParam().said), std::string::npos) << ran.err;
  const auto shown = unit->WithModel([](sim::DeviceModel& model) {
    return std::vector<uint16_t>{model.state().display, model.state().leds, model.state().outputs};
  });
  EXPECT_EQ(shown, (std::vector<uint16_t>{0x0378, 0, 0})) << "888 stays on the display, the rest goes off";
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, KvxctlStationCheckTest,
    testing::Values(CheckCase{"as_expected", {"--check", "--inputs-expect", "0x0181"}, 0, "done", "passed", "", ""},
                    CheckCase{"any_inputs", {"--check"}, 0, "done", "passed", "", ""},
                    CheckCase{"other_inputs",
                              {"--check", "--inputs-expect", "0x101"},
                              1,
                              "failed",
                              "failed",
                              "check_failed",
                              "the end-of-line check failed: the inputs read 0x0181, expected 0x0101"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(KvxctlStationTest, InputsExpectedAreTakenOnlyWithTheCheckAndAsAWord) {
  for (const QStringList& refused :
       {QStringList{"--inputs-expect", "0x0181"}, QStringList{"--check", "--inputs-expect", "0x0200"},
        QStringList{"--check", "--inputs-expect", "inputs"}}) {
    const Ran ran = Kvxctl(QStringList{"station", File(), "--port", Port(), "--count", "1"} + refused);
    EXPECT_EQ(ran.exit_code, 2) << refused.join(' ').toStdString();
    EXPECT_EQ(FramesOf(*unit), 0u);
  }
}

// A unit that comes back with another version fails, and so does the
// station's exit code, while the tally still counts it.
TEST_F(KvxctlStationTest, AUnitThatFailsEndsTheStationWithOne) {
  unit->WithModel([](sim::DeviceModel& model) {
    model.state().firmware_version = 11;
    sim::Faults faults;
    faults.version_after_update = 13;
    model.SetFaults(faults);
  });
  const Ran ran = Kvxctl({"station", File(), "--port", Port(), "--count", "1", "--expect-version", "0.12"});
  EXPECT_EQ(ran.exit_code, 1) << ran.err;
  EXPECT_NE(ran.err.find("runs firmware 0.13 after the update, not 0.12"), std::string::npos) << ran.err;
  EXPECT_NE(ran.out.find("station: 0 done, 1 failed"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(Port().toStdString() + ": 0 done, 1 failed"), std::string::npos) << ran.out;
}

// An adapter pulled out with its unit and another plugged in at the same
// path: the lost port is told, opened again, and its new unit taken.
TEST_F(KvxctlStationTest, ALostPortIsOpenedAgainAndItsNewUnitTaken) {
  const QString link = dir.filePath("kvx-line");
  ASSERT_TRUE(QFile::link(Port(), link));
  const auto station = StartStation({"--port", link, "--count", "2"});
  ASSERT_TRUE(
      SpinUntilUnit(*station, *unit, [](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  // Pulled out once the station has read its version back and asked
  // whether it is still there.
  const uint64_t updated_at = FramesOf(*unit);
  ASSERT_TRUE(SpinUntilUnit(*station, *unit, [updated_at](const sim::DeviceModel& model) {
    return model.frames_received() >= updated_at + 2;
  }));

  unit->HangUp();
  std::optional<sim::VirtualUnit> next;
  if (!StartAnotherUnit(next)) GTEST_SKIP() << "no second pseudo-terminal";
  ASSERT_TRUE(QFile::remove(link));
  ASSERT_TRUE(QFile::link(QString::fromStdString(next->port_path()), link));

  const Ran ran = station->Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*next), 1u);
  EXPECT_NE(ran.err.find(TriesAgain()), std::string::npos) << ran.err;
  const std::vector<QJsonObject> lines = JsonLines(ran.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().value("done").toInt(), 2) << ran.out;
}

// An adapter pulled out in the middle of an update: the loss is told once,
// as the port's, with its retries; the unit's row and its port's status say
// where it stood, and the status stays failed while the port is tried again,
// until the next unit is taken there.
TEST_F(KvxctlStationTest, AnAdapterPulledInAnUpdateIsToldOnceAndItsUnitFailed) {
  // The station's questions, the restart request, then blocks: the line
  // goes with the 3rd block.
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.hang_up_at_frame = 7;
    model.SetFaults(faults);
  });
  const QString link = dir.filePath("kvx-line");
  ASSERT_TRUE(QFile::link(Port(), link));
  InProcessKvxctl station({"station", Write("update.kvx", FirmwareFileOf(PayloadOf(8 * 128))), "--port", link,
                           "--count", "2", "--progress"});
  ASSERT_TRUE(station.SpinUntil([&] { return !station.out().empty(); }));
  std::optional<sim::VirtualUnit> next;
  if (!StartAnotherUnit(next)) GTEST_SKIP() << "no second pseudo-terminal";
  ASSERT_TRUE(QFile::remove(link));
  ASSERT_TRUE(QFile::link(QString::fromStdString(next->port_path()), link));

  const Ran ran = station.Finish();
  EXPECT_EQ(ran.exit_code, 1) << ran.err;
  const std::string lost = "Connection lost on com port " + link.toStdString();
  const std::string all = ran.out + ran.err;
  size_t told = 0;
  for (size_t at = all.find(lost); at != std::string::npos; at = all.find(lost, at + 1)) ++told;
  EXPECT_EQ(told, 1u) << ran.err << ran.out;
  EXPECT_NE(ran.err.find("kvxctl: " + link.toStdString() + ": " + lost + "\nkvxctl: " + link.toStdString() + ": " +
                         TriesAgain()),
            std::string::npos)
      << ran.err;
  const std::string where = "the port was lost during the update, after block ";
  EXPECT_EQ(ran.out.rfind(link.toStdString() + "\t" + where, 0), 0u) << ran.out;
  // Failed until the next unit, the port closed and opened afresh meanwhile.
  const std::string status = link.toStdString() + ": failed, remove the unit: " + where;
  const size_t failed = ran.err.find(status);
  const size_t next_taken = ran.err.find(link.toStdString() + ": updating", failed);
  ASSERT_NE(failed, std::string::npos) << ran.err;
  ASSERT_NE(next_taken, std::string::npos) << ran.err;
  const std::string between = ran.err.substr(failed, next_taken - failed);
  EXPECT_EQ(between.find(": port closed"), std::string::npos) << between;
  EXPECT_EQ(between.find(": waiting"), std::string::npos) << between;
  EXPECT_NE(ran.out.find("station: 1 done, 1 failed"), std::string::npos) << ran.out;
}

// Without a terminal, --progress gives a line for each change of a port's
// state, in the run's language.
TEST_F(KvxctlStationTest, ProgressTellsEachPortsState) {
  const Ran ran = Kvxctl({"station", File(), "--port", Port(), "--count", "1", "--progress", "--lang", "pl"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = Port().toStdString();
  for (const char* state :
       {": oczekiwanie\n", ": aktualizacja 0%\n", ": aktualizacja 100%, zostało ", ": sprawdzanie\n"}) {
    EXPECT_NE(ran.err.find(port + state), std::string::npos) << state << ran.err;
  }
  EXPECT_NE(ran.out.find("stanowisko: gotowe 1, nieudane 0"), std::string::npos) << ran.out;
}

// A port that will not open is told once, and tried again, while the other
// port goes on with its unit.
TEST_F(KvxctlStationTest, APortThatWillNotOpenNeverStopsAnother) {
  const Ran ran = Kvxctl({"station", File(), "--port", "/nonexistent/kvx-station", "--port", Port(), "--count", "1"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(UpdatesOf(*unit), 1u);
  EXPECT_NE(ran.err.find("kvxctl: /nonexistent/kvx-station: " + TriesAgain()), std::string::npos) << ran.err;
  EXPECT_NE(ran.out.find("/nonexistent/kvx-station: 0 done, 0 failed"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(Port().toStdString() + ": 1 done, 0 failed"), std::string::npos) << ran.out;
}

// On a terminal, one line of every port's state, rewritten in place at each
// change, with the port's short name (the program's own terminal:
// program_test.cpp).
TEST_F(KvxctlStationTest, OnATerminalItsLineIsRewrittenInPlace) {
  const Ran ran = InProcessKvxctl({"station", File(), "--port", Port(), "--count", "1"}, QuickTimings(), true).Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = ShortPortLabels({Port()}).front().toStdString();
  EXPECT_EQ(port.rfind("pts/", 0), 0u) << port;
  EXPECT_NE(ran.err.find("\r" + port + ": waiting\x1b[K\r" + port + ": updating 0%\x1b[K"), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("\r" + port + ": verifying\x1b[K"), std::string::npos) << ran.err;
  // The last status stays, on a line of its own.
  EXPECT_EQ(ran.err.substr(ran.err.size() - 1), "\n") << ran.err;
  EXPECT_NE(ran.out.find("station: 1 done, 0 failed"), std::string::npos) << ran.out;
}

// A terminal too narrow for every port on one line: a line each, rewritten
// in place, each cut to the width; never wrapped.
TEST_F(KvxctlStationTest, OnANarrowTerminalEachPortHasALineCutToItsWidth) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  constexpr int kColumns = 24;
  const Ran ran = InProcessKvxctl({"station", File(), "--port", Port(), "--port",
                                   QString::fromStdString(second->port_path()), "--count", "2"},
                                  QuickTimings(), true, kColumns)
                      .Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<QString> pieces = RewrittenPieces(ran.err);
  ASSERT_FALSE(pieces.empty()) << ran.err;
  bool cut = false;
  for (const QString& piece : pieces) {
    EXPECT_LT(piece.size(), kColumns) << piece.toStdString();
    cut = cut || piece.endsWith(QChar(0x2026));
  }
  EXPECT_TRUE(cut) << ran.err;
  // Back up to the first of the two lines before each rewrite.
  EXPECT_NE(ran.err.find("\x1b[1A\r"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.err.substr(ran.err.size() - 1), "\n") << ran.err;
}

// docs/station.md: a unit waiting in its bootloader is looked for on a port
// that shows "waiting", "or pull the adapter and plug it back in, which opens
// the port afresh". After a failed unit, an adapter pulled and plugged in
// again with such a unit on it.
TEST_F(KvxctlStationTest, AnAdapterPluggedInAgainAfterAFailedUnitLooksForABootloader) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_after_update = true;
    model.SetFaults(faults);
  });
  const QString link = dir.filePath("adapter");
  ASSERT_TRUE(QFile::link(Port(), link));
  const auto station = StartStation({"--port", link, "--count", "2"});
  ASSERT_TRUE(station->SpinUntil([&] { return JsonLines(station->out()).size() == 1; },
                                 static_cast<int>(std::chrono::milliseconds(kPatience).count())));
  EXPECT_EQ(JsonLines(station->out()).front().value("error").toString(), "not_back");

  // The adapter is pulled with the failed unit, and another plugged in with
  // a unit whose power was cut in its update.
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  second->WithModel([](sim::DeviceModel& model) { model.PowerOnInBootloader(); });
  unit->HangUp();
  QFile::remove(link);
  ASSERT_TRUE(QFile::link(QString::fromStdString(second->port_path()), link));

  EXPECT_TRUE(
      SpinUntilUnit(*station, *second, [](const sim::DeviceModel& model) { return model.updates_completed() == 1; }))
      << "the unit in its bootloader was never looked for: " << station->err();
}

}  // namespace
}  // namespace kvx
