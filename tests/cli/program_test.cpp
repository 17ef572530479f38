// The kvxctl program itself, for what only a process shows: its exit codes,
// --help, Ctrl+C once and twice, its standard error on a terminal, and the
// designed timings. Everything else runs in the test's process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>
#include <string>
#include <vector>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"

namespace kvx {
namespace {

struct ExitCase {
  const char* name;
  QStringList args;  // UNIT: the virtual unit's port
  int exit_code;
};

class KvxctlProgramExitTest : public KvxctlTest, public testing::WithParamInterface<ExitCase> {};

TEST_P(KvxctlProgramExitTest, ReachesTheShell) {
  QStringList args = GetParam().args;
  args.replaceInStrings("UNIT", Port());
  const Ran ran = KvxctlProgram(args);
  EXPECT_EQ(ran.exit_code, GetParam().exit_code) << ran.err;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, KvxctlProgramExitTest,
    testing::Values(ExitCase{"done", {"read", "display", "--port", "UNIT"}, 0}, ExitCase{"bad_usage", {"bogus"}, 2},
                    ExitCase{
                        "no_answer", {"read", "display", "--port", "UNIT", "--address", "9", "--timeout", "50"}, 3},
                    ExitCase{"port_not_opened", {"read", "display", "--port", "/nonexistent/kvx-program"}, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KvxctlProgramTest, HelpListsEveryCommandAndTheExitCodes) {
  const Ran ran = KvxctlProgram({"--help"});
  EXPECT_EQ(ran.exit_code, 0);
  for (const char* command :
       {"\n  ports ", "\n  read ", "\n  write ", "\n  leds ", "\n  outputs ", "\n  mode ", "\n  set-address ",
        "\n  reset ", "\n  flash ", "\n  monitor ", "\n  station ", "\n  scan ", "\nExit codes:\n", "--port <PORT>",
        "How long to wait for each answer (default 300)"}) {
    EXPECT_NE(ran.out.find(command), std::string::npos) << command << ran.out;
  }
  const Ran version = KvxctlProgram({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("kvxctl ", 0), 0u) << version.out;
}

// A pseudo-terminal for kvxctl's standard error alone.
class ErrorTerminal {
 public:
  ErrorTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~ErrorTerminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return terminal_ >= 0; }

  Ran Run(const QStringList& args) {
    QProcess process;
    const int terminal = terminal_;
    process.setChildProcessModifier([terminal] { dup2(terminal, STDERR_FILENO); });
    process.start(KVXCTL_PATH, args);
    EXPECT_TRUE(process.waitForFinished(120000));
    std::string shown;
    char buffer[4096];
    for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
    return {process.exitCode(), process.readAllStandardOutput().toStdString(), shown};
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

TEST_F(KvxctlTest, FlashProgressShowsOnATerminalOnStandardError) {
  ErrorTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal for standard error";
  const Ran ran = terminal.Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(3 * 128))), "--port", Port()});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_NE(ran.err.find("3/3 blocks"), std::string::npos) << ran.err;
  EXPECT_EQ(ran.out.rfind(unit->port_path() + "\tok\t", 0), 0u) << ran.out;
  EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
}

// On a terminal the station keeps one line of every port's state, rewritten
// in place; a port that will not open is told once, with the designed wait
// before it is tried again.
TEST_F(KvxctlTest, TheStationsLineOnATerminal) {
  ErrorTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal for standard error";
  const Ran ran = terminal.Run({"station", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--port",
                                "/nonexistent/kvx-terminal", "--port", Port(), "--count", "1"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = Port().toStdString();
  EXPECT_NE(ran.err.find("\r/nonexistent/kvx-terminal: port closed, trying again | " + port + ": updating "),
            std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("kvxctl: /nonexistent/kvx-terminal: the station tries it again every 2 s"), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.out.find(port + ": 1 done, 0 failed"), std::string::npos) << ran.out;
}

std::vector<QJsonObject> JsonLines(const std::string& text) {
  std::vector<QJsonObject> lines;
  for (const QByteArray& line : QByteArray::fromStdString(text).split('\n')) {
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

class KvxctlStopTest : public KvxctlTest {
 protected:
  // A station on the unit, stopped by signal once the update is under way;
  // its blocks go on long enough to see it go on after a signal.
  void StartStationAndItsUpdate(QProcess& station, size_t blocks = 20) {
    station.start(KVXCTL_PATH, {"station", Write("update.kvx", FirmwareFileOf(PayloadOf(blocks * 128))), "--json",
                                "--port", Port()});
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.data_frames_received() >= 1; },
                              std::chrono::seconds(60)));
  }
};

// SIGTERM (as Ctrl+C) in the middle of an update: the update ends first,
// then the station, with its tally.
TEST_F(KvxctlStopTest, OnceWaitsForTheUpdateRunning) {
  QProcess station;
  StartStationAndItsUpdate(station);
  station.terminate();

  ASSERT_TRUE(station.waitForFinished(120000));
  const std::string out = station.readAllStandardOutput().toStdString();
  EXPECT_EQ(station.exitCode(), 0) << station.readAllStandardError().toStdString();
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
  const std::vector<QJsonObject> lines = JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].value("verified").toBool(), true);
  EXPECT_EQ(lines[1].value("done").toInt(), 1);
}

// Ctrl+C a second time is not waited for: the program ends at once, by the
// signal, with no tally.
TEST_F(KvxctlStopTest, TwiceEndsAtOnce) {
  QProcess station;
  // Long enough that the update is still running after the first Ctrl+C,
  // however slowly the signal arrives.
  StartStationAndItsUpdate(station, 400);
  ASSERT_EQ(kill(static_cast<pid_t>(station.processId()), SIGINT), 0);
  // Still updating after the first: its handler has run.
  const uint64_t frames = unit->WithModel([](const sim::DeviceModel& model) { return model.data_frames_received(); });
  ASSERT_TRUE(unit->WaitFor([frames](const sim::DeviceModel& model) { return model.data_frames_received() > frames; },
                            std::chrono::seconds(60)));
  ASSERT_EQ(kill(static_cast<pid_t>(station.processId()), SIGINT), 0);

  ASSERT_TRUE(station.waitForFinished(60000));
  EXPECT_EQ(station.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(station.readAllStandardOutput().toStdString(), "");
}

}  // namespace
}  // namespace kvx
