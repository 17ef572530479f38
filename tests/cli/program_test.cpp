// The kvxctl program itself, for what only a process shows: its exit codes,
// --help, Ctrl+C once and twice, its standard error on a terminal, and the
// designed timings. Everything else runs in the test's process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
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
#include "tests/cli/terminal_screen.h"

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

// A pseudo-terminal for kvxctl's standard error, of so many columns, and
// when asked for its standard output too (err then holds what the terminal
// was sent of both, in order).
class ErrorTerminal {
 public:
  explicit ErrorTerminal(unsigned short columns = 80, bool output_too = false) : output_too_(output_too) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    if (terminal_ >= 0) ioctl(terminal_, TIOCSWINSZ, &size);
  }
  ~ErrorTerminal() {
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }
  bool ready() const { return terminal_ >= 0; }

  Ran Run(const QStringList& args) const {
    QProcess process;
    const int terminal = terminal_;
    const bool output_too = output_too_;
    process.setChildProcessModifier([terminal, output_too] {
      dup2(terminal, STDERR_FILENO);
      if (output_too) dup2(terminal, STDOUT_FILENO);
    });
    process.start(KVXCTL_PATH, args);
    // Read as it goes: a full terminal would hold the program up.
    std::string shown;
    const auto take = [&] {
      char buffer[4096];
      for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) {
        shown.append(buffer, static_cast<size_t>(got));
      }
    };
    QElapsedTimer waited;
    waited.start();
    while (!process.waitForFinished(20) && waited.elapsed() < 120000) take();
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    take();
    return {process.exitCode(), process.readAllStandardOutput().toStdString(), shown};
  }

 private:
  bool output_too_;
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

// On a terminal the station keeps one line of every port's state, by their
// short names, rewritten in place; a port that will not open is told once,
// with the designed wait before it is tried again.
TEST_F(KvxctlTest, TheStationsLineOnATerminal) {
  ErrorTerminal terminal;
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal for standard error";
  const Ran ran = terminal.Run({"station", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--port",
                                "/nonexistent/kvx-terminal", "--port", Port(), "--count", "1"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string port = Port().toStdString();
  const std::string label = port.substr(std::string("/dev/").size());
  EXPECT_NE(ran.err.find("\rkvx-terminal: port closed, trying again | " + label + ": updating "), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.err.find("kvxctl: /nonexistent/kvx-terminal: the station tries it again every 2 s"), std::string::npos)
      << ran.err;
  EXPECT_NE(ran.out.find(port + ": 1 done, 0 failed"), std::string::npos) << ran.out;
}

// Two ports with the long names of /dev/serial/by-path on a terminal of 80
// columns: the status never wraps, both ports stay in sight, and the last
// status ends its line before the tally.
TEST_F(KvxctlTest, TheStationsLineFitsEightyColumns) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  ErrorTerminal terminal(80, true);
  if (!terminal.ready()) GTEST_SKIP() << "no pseudo-terminal for standard error";
  const QString first = dir.filePath("pci-0000:00:14.0-usb-0:2:1.0-port0");
  const QString other = dir.filePath("pci-0000:00:14.0-usb-0:3:1.0-port0");
  ASSERT_TRUE(QFile::link(Port(), first));
  ASSERT_TRUE(QFile::link(QString::fromStdString(second->port_path()), other));
  const Ran ran = terminal.Run({"station", Write("update.kvx", FirmwareFileOf(PayloadOf(4 * 128))), "--port", first,
                                "--port", other, "--count", "2", "--lang", "pl"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::vector<QString> pieces = RewrittenPieces(ran.err);
  ASSERT_FALSE(pieces.empty()) << ran.err;
  bool both = false;
  for (const QString& piece : pieces) {
    EXPECT_LT(piece.size(), 80) << piece.toStdString();
    both = both || (piece.startsWith("2: ") && piece.contains(" | 3: "));
  }
  EXPECT_TRUE(both) << ran.err;
  const size_t tally = ran.err.find("stanowisko: gotowe 2, nieudane 0");
  ASSERT_NE(tally, std::string::npos) << ran.err;
  EXPECT_EQ(ran.err.substr(tally - 2, 2), "\r\n") << ran.err;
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
  // A command on the unit, stopped by signal once the update is under way;
  // its blocks go on long enough to see it go on after a signal: the line
  // takes them at its real speed.
  void StartItsUpdate(QProcess& program, const QString& command, size_t blocks = 20) {
    unit->WithModel([](sim::DeviceModel& model) {
      sim::Faults faults;
      faults.line_speed = true;
      model.SetFaults(faults);
    });
    program.start(KVXCTL_PATH, {command, Write("update.kvx", FirmwareFileOf(PayloadOf(blocks * 128))), "--json",
                                "--port", Port(), "--report", dir.filePath("line.jsonl")});
    ASSERT_TRUE(program.waitForStarted());
    ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.data_frames_received() >= 1; },
                              std::chrono::seconds(60)));
  }

  // Sends the signal once the unit has taken another block: the handler of
  // the one before has run.
  void SignalAfterABlock(QProcess& program, int signal) {
    const uint64_t frames = unit->WithModel([](const sim::DeviceModel& model) { return model.data_frames_received(); });
    ASSERT_TRUE(unit->WaitFor([frames](const sim::DeviceModel& model) { return model.data_frames_received() > frames; },
                              std::chrono::seconds(60)));
    ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), signal), 0);
  }

  std::vector<QJsonObject> Report() {
    QFile file(dir.filePath("line.jsonl"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return JsonLines(file.readAll().toStdString());
  }
};

// SIGTERM (as Ctrl+C) in the middle of an update: it is acknowledged at
// once, the update ends first, then the station, with its tally.
TEST_F(KvxctlStopTest, OnceWaitsForTheUpdateRunning) {
  QProcess station;
  StartItsUpdate(station, "station");
  station.terminate();

  ASSERT_TRUE(station.waitForFinished(120000));
  const std::string out = station.readAllStandardOutput().toStdString();
  const std::string err = station.readAllStandardError().toStdString();
  EXPECT_EQ(station.exitCode(), 0) << err;
  const std::vector<QJsonObject> notices = JsonLines(err);
  ASSERT_FALSE(notices.empty()) << err;
  EXPECT_EQ(notices.front().value("notice").toString(), "stopping");
  EXPECT_EQ(notices.front().value("message").toString(),
            "stopping after the updates running; Ctrl+C again to break off");
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
  const std::vector<QJsonObject> lines = JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  EXPECT_EQ(lines[0].value("verified").toBool(), true);
  EXPECT_EQ(lines[1].value("done").toInt(), 1);
}

// Ctrl+C, then SIGTERM while the update runs: it is broken off, and still
// told: its line (in the report too) says interrupted and where it stood,
// the tally follows, and the exit code says it was broken off.
TEST_F(KvxctlStopTest, TwiceBreaksOffTheStationWithARecord) {
  QProcess station;
  StartItsUpdate(station, "station", 400);
  SignalAfterABlock(station, SIGINT);
  SignalAfterABlock(station, SIGTERM);

  ASSERT_TRUE(station.waitForFinished(60000));
  const std::string out = station.readAllStandardOutput().toStdString();
  EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(station.exitCode(), 130) << station.readAllStandardError().toStdString();
  const std::vector<QJsonObject> lines = JsonLines(out);
  ASSERT_EQ(lines.size(), 2u) << out;
  const std::vector<QJsonObject> report = Report();
  ASSERT_EQ(report.size(), 1u);
  for (const QJsonObject& line : {lines[0], report[0]}) {
    EXPECT_EQ(line.value("result").toString(), "interrupted");
    EXPECT_EQ(line.value("update").toString(), "interrupted");
    EXPECT_EQ(line.value("exit_code").toInt(), 130);
    EXPECT_EQ(line.value("blocks").toInt(), 400);
    EXPECT_GE(line.value("block").toInt(), 1);
    EXPECT_LT(line.value("block").toInt(), 400);
  }
  EXPECT_EQ(lines[1].value("tally").toString(), "station");
  EXPECT_EQ(lines[1].value("interrupted").toInt(), 1);
  EXPECT_LT(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
}

// flash at Ctrl+C: told at once, and the update goes on; at the second it is
// broken off with its line.
TEST_F(KvxctlStopTest, FlashTellsWhatItBreaksOff) {
  QProcess flash;
  StartItsUpdate(flash, "flash", 400);
  SignalAfterABlock(flash, SIGINT);
  SignalAfterABlock(flash, SIGINT);

  ASSERT_TRUE(flash.waitForFinished(60000));
  const std::string err = flash.readAllStandardError().toStdString();
  EXPECT_EQ(flash.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(flash.exitCode(), 130) << err;
  EXPECT_NE(err.find("\"notice\":\"stopping\""), std::string::npos) << err;
  const std::vector<QJsonObject> lines = JsonLines(flash.readAllStandardOutput().toStdString());
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<QJsonObject> report = Report();
  ASSERT_EQ(report.size(), 1u);
  for (const QJsonObject& line : {lines[0], report[0]}) {
    EXPECT_EQ(line.value("result").toString(), "interrupted");
    EXPECT_EQ(line.value("blocks").toInt(), 400);
    EXPECT_TRUE(line.value("message").toString().startsWith("broken off after block "))
        << line.value("message").toString().toStdString();
  }
}

}  // namespace
}  // namespace kvx
