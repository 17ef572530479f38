// The kvx-sim program as a user starts it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// What a finished run left behind. An exit_code of -1 means that the program could not be started
// through popen or did not end by a normal exit.
struct RunResult {
  int exit_code;
  std::string output;  // stdout and stderr together
};

// One string made once: GCC 12 warns of a copy out of bounds (a false
// alarm) where it inlines a long literal into a string built in place.
std::string SimPath() {
  static const std::string kPath = KVX_SIM_PATH;
  return kPath;
}

// Runs the program through the shell and waits for it to end, so it suits options that make it
// print and exit. The shell splits the arguments at spaces and would interpret special characters
// in them.
RunResult RunSim(const std::string& arguments) {
  std::string command = SimPath();
  command.append(" ").append(arguments).append(" 2>&1");
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {-1, "popen failed"};
  std::string output;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // Called after the output has been read to its end, so the program can't be stuck on a full
  // pipe. The result is a wait status and has to be decoded before it can serve as an exit code.
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(KvxSimCommandLine, HelpListsEveryOption) {
  const RunResult run = RunSim("--help");
  EXPECT_EQ(run.exit_code, 0);
  // The last entry has a line break, two spaces and a trailing space so that --version must stand
  // as an option of its own. The bare word would also be found inside --version-after-update.
  for (const char* option : {"--link",
                             "--image-out",
                             "--verbose",
                             "--address",
                             "--firmware-version",
                             "--inputs",
                             "--inputs-pattern",
                             "--inputs-every",
                             "pattern walk|count",
                             "input N on|off",
                             "--listen-ms",
                             "--delay-ms",
                             "--split",
                             "--split-seed",
                             "--gap-ms",
                             "--drop-ack",
                             "--noise",
                             "--line-speed",
                             "--silent-from",
                             "--hang-up-at",
                             "--late-block",
                             "--late-block-ms",
                             "--lose-block",
                             "--bad-sum-block",
                             "--noise-after",
                             "--answer-from",
                             "--bad-crc",
                             "--cut-short",
                             "--mismatch",
                             "--faults-after-update",
                             "--echo",
                             "--silent-after-update",
                             "--version-after-update",
                             "\n  --version "}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

// The package's one version, as kvx and kvxctl print it.
TEST(KvxSimCommandLine, VersionPrintsThePackagesVersion) {
  const RunResult run = RunSim("--version");
  EXPECT_EQ(run.exit_code, 0);
  // The whole output is compared, and it includes standard error, so a stray warning would fail
  // this too.
  EXPECT_EQ(run.output, "kvx-sim " KVX_VERSION "\n");
}

// A command line to refuse, and a fragment that must occur somewhere in what the program prints
// about it.
struct BadOptionCase {
  const char* name;
  const char* arguments;
  const char* message;
};

class KvxSimBadOptions : public testing::TestWithParam<BadOptionCase> {};

TEST_P(KvxSimBadOptions, AreRefusedWithAMessage) {
  const RunResult run = RunSim(GetParam().arguments);
  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    KvxSimCommandLine, KvxSimBadOptions,
    testing::Values(BadOptionCase{"unknown_option", "--frobnicate", "--frobnicate: unknown option"},
                    BadOptionCase{"missing_value", "--delay-ms", "--delay-ms: needs a value"},
                    BadOptionCase{"not_a_number", "--drop-ack often", "'often' is not a number"},
                    BadOptionCase{"out_of_range", "--address 0", "--address: must be from 1"},
                    BadOptionCase{"odd_noise", "--noise F", "--noise: give whole bytes"},
                    BadOptionCase{"value_on_a_switch", "--verbose=yes", "takes no value"},
                    BadOptionCase{"value_on_echo", "--echo=yes", "--echo: takes no value"},
                    BadOptionCase{"value_on_bad_crc", "--bad-crc=yes", "--bad-crc: takes no value"},
                    BadOptionCase{"cut_short_to_nothing", "--cut-short 0", "--cut-short: must be from 1"},
                    BadOptionCase{"no_such_pattern", "--inputs-pattern zigzag",
                                  "--inputs-pattern: 'zigzag' is no pattern"},
                    BadOptionCase{"a_step_of_no_time", "--inputs-every 0", "--inputs-every: must be from 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Polls for a condition with a generous limit; the program runs on its own.
template <typename Condition>
bool Eventually(Condition condition) {
  // The condition is tried before the deadline is looked at, so it runs at least once. The limit
  // is checked between tries and can't interrupt one that blocks, which is why conditions should
  // return quickly.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

// Collects bytes until at least count have come or Eventually gives up. It can return more than
// count when extra bytes arrive in the same read, and fewer on a time-out. Callers compare the
// result with the exact bytes, so either case shows up as a failed comparison.
Bytes ReadBytes(int fd, size_t count) {
  Bytes got;
  Eventually([&] {
    pollfd ready{fd, POLLIN, 0};
    // Waiting in poll with a limit keeps read from blocking for ever on a silent line, which would
    // stop Eventually from reaching its deadline.
    if (poll(&ready, 1, 50) == 1) {
      uint8_t buffer[256];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
    }
    return got.size() >= count;
  });
  return got;
}

// Runs the program as a child process and talks to it through a serial port and its standard
// input. A test calls Start, then OpenPort, and after that Send, Type and ReadBytes as needed.
// TearDown cleans up whatever the test left running or open. The helpers that use ASSERT macros
// return void, as those macros require, and pass their results on through the fields.
class KvxSimServing : public testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes running at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("kvx-sim-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // A test that has already waited for the child sets pid_ to -1. The check matters, because
    // kill with -1 would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      // Reaps the child so that no zombie stays, and makes sure it has ended before its directory
      // is removed.
      waitpid(pid_, nullptr, 0);
    }
    if (port_ >= 0) close(port_);
    if (commands_ >= 0) close(commands_);
    fs::remove_all(dir_);
  }

  // Starts the program without waiting for it to be ready; OpenPort does that waiting. The
  // arguments are taken by value because argv points into these strings, which must stay in place
  // until the spawn has returned.
  void Start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), SimPath());
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    // Its standard input is a pipe that Type writes to.
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output goes to a file that Output can read while the program is still running.
    // Standard error is left as the test's own.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The child carries out these actions in the order they are added: the reading end becomes its
    // standard input before the original descriptors are closed. Were the writing end left open in
    // the child, it would never see the end of its own input.
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[0]);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    ASSERT_EQ(posix_spawn(&pid_, KVX_SIM_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // Kept open until TearDown, so the program doesn't meet the end of its input while a test is
    // running.
    commands_ = input[1];
  }

  // A line typed on its standard input.
  void Type(const std::string& line) const {
    // The line break completes the command. It goes out in the same write as the text, so the
    // program isn't handed half a line.
    const std::string typed = line + "\n";
    ASSERT_EQ(write(commands_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  }

  // Register 4 as the unit answers a read of it now, "01 81".
  std::string InputsRead() {
    Send(FromHex("01 03 00 04 00 01 C5 CB"));
    const std::string answer = ToHex(ReadBytes(port_, 7));
    // A full answer is 7 bytes, or 20 characters with the spaces. In "01 03 02 01 81" and its CRC,
    // the register value starts at character 9 and is 5 long. Anything shorter is returned with a
    // prefix, so the caller's comparison shows what did come.
    return answer.size() < 20 ? "no answer: " + answer : answer.substr(9, 5);
  }

  void OpenPort(const fs::path& path) {
    // The program runs on its own and may not have made the link yet. The check follows the link,
    // so what it points to must exist as well.
    ASSERT_TRUE(Eventually([&] { return fs::exists(path); })) << "kvx-sim made no link";
    // O_NOCTTY keeps the port from becoming the controlling terminal of the test process.
    port_ = open(path.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(port_, 0);
    termios tio{};
    tcgetattr(port_, &tio);
    // Raw mode lets every byte value through unchanged. In the usual terminal mode a 0x03, the
    // second byte of a read answer, would be taken as Ctrl-C, and input would be held back until a
    // line break.
    cfmakeraw(&tio);
    tcsetattr(port_, TCSANOW, &tio);
  }

  void Send(const Bytes& bytes) const {
    ASSERT_EQ(write(port_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Asks the program to end with SIGTERM and returns its exit code. A result of 0 shows that it
  // handled the signal and exited by itself; had the signal killed it, the result would be -1.
  int StopAndWait() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Tells TearDown that there is no child left to kill.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Reads the file afresh on each call, because the program may have written more since the last
  // one.
  std::string Output() const {
    std::ifstream in(dir_ / "out.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path dir_;
  // For this and the two descriptors below, -1 means that there is nothing to clean up.
  pid_t pid_ = -1;
  int port_ = -1;
  int commands_ = -1;
};

TEST_F(KvxSimServing, AnswersThroughItsLinkAndWritesTheImage) {
  const fs::path link = dir_ / "kvx";
  const fs::path image = dir_ / "image.bin";
  Start({"--link", link.string(), "--image-out", image.string(), "--verbose"});
  OpenPort(link);

  Send(FromHex("01 10 00 64 00 01 02 00 01 6F B4"));
  EXPECT_EQ(ToHex(ReadBytes(port_, 8)), "01 10 00 64 00 01 40 16");
  Send(sim::BlockFrame(0, Bytes(128, 0x5A)));
  EXPECT_EQ(ToHex(ReadBytes(port_, 1)), "21");
  Send(FromHex("4D 66 01 4B FF"));
  // The end frame gets no answer, so the file's full size is the sign that the update has been
  // written.
  EXPECT_TRUE(Eventually([&] { return fs::exists(image) && fs::file_size(image) == 128; }));

  // The tool closes and reopens the port; the unit goes on serving.
  close(port_);
  OpenPort(link);
  Send(FromHex("01 03 00 64 00 01 C5 D5"));
  EXPECT_EQ(ToHex(ReadBytes(port_, 7)), "01 03 02 0C 00 BD 44");

  EXPECT_EQ(StopAndWait(), 0);
  // Looks at the link itself. A plain exists follows it and would also report false for a link
  // left behind that points nowhere.
  EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link outlived kvx-sim";
  EXPECT_NE(Output().find("RX: 01 10 00 64 00 01 02 00 01 6F B4"), std::string::npos) << Output();
  EXPECT_NE(Output().find("TX: 01 03 02 0C 00 BD 44"), std::string::npos) << Output();
}

TEST_F(KvxSimServing, FaultOptionsShapeTheAnswers) {
  const fs::path link = dir_ / "kvx";
  Start({"--link", link.string(), "--noise", "FF00", "--hang-up-at", "2"});
  OpenPort(link);
  Send(FromHex("01 03 00 64 00 01 C5 D5"));
  EXPECT_EQ(ToHex(ReadBytes(port_, 9)), "FF 00 01 03 02 0C 00 BD 44");
  Send(FromHex("01 03 00 64 00 01 C5 D5"));
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the program runs and its id once it has ended. The test
  // sends no signal: hanging up must end the program by itself.
  ASSERT_TRUE(Eventually([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }))
      << "kvx-sim did not end after hanging up";
  // The child has been reaped by now and its id may be given to another process, so TearDown must
  // not signal it.
  pid_ = -1;
  EXPECT_NE(Output().find("line hung up"), std::string::npos) << Output();
}

// The answers of a unit that does not give its answer, as a test of the
// tool's words for it plays them: its CRC damaged, then cut short.
TEST_F(KvxSimServing, DamagedAndCutShortAnswers) {
  const fs::path link = dir_ / "kvx";
  Start({"--link", link.string(), "--bad-crc", "--cut-short", "6"});
  OpenPort(link);
  Send(FromHex("01 03 00 64 00 01 C5 D5"));
  // Six of the answer's seven bytes arrive; the cut takes away the last byte of the CRC.
  EXPECT_EQ(ToHex(ReadBytes(port_, 6)), "01 03 02 0C 00 BD");
  EXPECT_EQ(StopAndWait(), 0);
}

TEST_F(KvxSimServing, EchoGivesBackTheRequestBeforeTheAnswer) {
  const fs::path link = dir_ / "kvx";
  Start({"--link", link.string(), "--echo"});
  OpenPort(link);
  Send(FromHex("01 03 00 64 00 01 C5 D5"));
  // The 8 request bytes come back first, then the 7 bytes of the answer, 15 in all.
  EXPECT_EQ(ToHex(ReadBytes(port_, 15)), "01 03 00 64 00 01 C5 D5 01 03 02 0C 00 BD 44");
  EXPECT_EQ(StopAndWait(), 0);
}

// Typed on its standard input while it serves: each command is answered on
// standard output, and the unit answers with the inputs set.
TEST_F(KvxSimServing, CommandsOnStandardInputChangeTheInputsWhileItRuns) {
  const fs::path link = dir_ / "kvx";
  Start({"--link", link.string(), "--inputs", "0x0001"});
  OpenPort(link);
  EXPECT_EQ(InputsRead(), "00 01");

  Type("inputs 0x0181");
  // Commands and requests reach the program by different ways, so their order isn't fixed. Waiting
  // for the printed reply makes sure that the inputs are set before they are read.
  ASSERT_TRUE(Eventually([&] { return Output().find("inputs 0x0181: IN1 IN8 FAB active") != std::string::npos; }))
      << Output();
  EXPECT_EQ(InputsRead(), "01 81");
  Type("input 8 off");
  // Clearing IN8, bit 0x0080, turns 0x0181 into 0x0101; the other two inputs must stay as they
  // were.
  ASSERT_TRUE(Eventually([&] { return Output().find("inputs 0x0101: IN1 FAB active") != std::string::npos; }))
      << Output();
  EXPECT_EQ(InputsRead(), "01 01");
  EXPECT_EQ(StopAndWait(), 0);
}

// A pattern from the start: the inputs read change by themselves.
TEST_F(KvxSimServing, APatternChangesTheInputsByThemselves) {
  const fs::path link = dir_ / "kvx";
  Start({"--link", link.string(), "--inputs-pattern", "walk", "--inputs-every", "20"});
  OpenPort(link);
  std::set<std::string> seen;
  EXPECT_TRUE(Eventually([&] {
    seen.insert(InputsRead());
    // Three different values prove that the inputs move. Which three are seen depends on timing,
    // so the test doesn't name them or their order.
    return seen.size() >= 3;
  })) << "the inputs stayed";
  for (const std::string& read : seen) {
    // A walk has one input active at a time: one of the eight low bits, or 0x0100. A failed read
    // would be in the set as "no answer" text and fail here.
    EXPECT_TRUE(read == "00 01" || read == "00 02" || read == "00 04" || read == "00 08" || read == "00 10" ||
                read == "00 20" || read == "00 40" || read == "00 80" || read == "01 00")
        << read;
  }
  EXPECT_EQ(StopAndWait(), 0);
}

}  // namespace
}  // namespace kvx
