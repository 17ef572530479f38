// kvxctl station: a production line's ports, each taking the units plugged
// into it one after another, against virtual units on pseudo-terminals, in
// the test's process on small timings.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"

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
  try {
    second.emplace();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no second pseudo-terminal: " << e.what();
  }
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

// A unit that comes back with another version fails, and so does the
// station's exit code, while the tally still counts it.
TEST_F(KvxctlStationTest, AUnitThatFailsEndsTheStationWithOne) {
  unit->WithModel([](sim::DeviceModel& model) {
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
  try {
    next.emplace();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no second pseudo-terminal: " << e.what();
  }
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

// Without a terminal, --progress gives a line for each change of a port's
// state, in the run's language.
TEST_F(KvxctlStationTest, ProgressTellsEachPortsState) {
  const Ran ran = Kvxctl({"station", File(), "--port", Port(), "--count", "1", "--progress", "--lang", "pl"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = Port().toStdString();
  for (const char* state : {": oczekiwanie\n", ": aktualizacja 0%\n", ": aktualizacja 100%\n", ": sprawdzanie\n"}) {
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
// change (the program's own terminal: program_test.cpp).
TEST_F(KvxctlStationTest, OnATerminalItsLineIsRewrittenInPlace) {
  const Ran ran = InProcessKvxctl({"station", File(), "--port", Port(), "--count", "1"}, QuickTimings(), true).Finish();
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = Port().toStdString();
  EXPECT_NE(ran.err.find("\r" + port + ": waiting\x1b[K\r" + port + ": updating 0%\x1b[K"), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("\r" + port + ": verifying\x1b[K"), std::string::npos) << ran.err;
  EXPECT_NE(ran.out.find("station: 1 done, 0 failed"), std::string::npos) << ran.out;
}

}  // namespace
}  // namespace kvx
