// kvxctl as a technician or a script runs it: arguments in; lines, an exit
// code and the bytes on the line out, against virtual units on
// pseudo-terminals, in the test's process on small timings.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QProcess>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>

#include "cli/flash.h"
#include "cli/language.h"
#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/hex.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

TEST_F(KvxctlTest, ReadsPrintAsTheWindowShowsThem) {
  unit->WithModel([](sim::DeviceModel& model) {
    model.state().display = 0x0007;
    model.state().inputs = 0x0181;
    model.state().mode = 1;
  });
  EXPECT_EQ(Run({"read", "display"}).out, "display 007 codes 0,0,0\n");
  EXPECT_EQ(Run({"read", "inputs"}).out, "fab on inputs 10000001\n");
  const Ran device = Run({"read", "device"});
  EXPECT_EQ(device.out, "firmware 0.12 mode Vacuum\n");
  EXPECT_EQ(device.exit_code, 0);
  EXPECT_EQ(Run({"read", "device", "--json"}).out, "{\"firmware\":\"0.12\",\"mode\":\"vacuum\",\"mode_index\":1}\n");
  EXPECT_EQ(FramesReceived(), (std::vector<std::string>{"01 03 00 01 00 01 D5 CA", "01 03 00 04 00 01 C5 CB",
                                                        "01 03 00 64 00 01 C5 D5", "01 03 00 64 00 01 C5 D5"}));
}

struct WriteCase {
  const char* name;
  QStringList args;
  const char* frame;  // as the unit received it
  std::function<bool(const sim::DeviceModel&)> holds;
};

class KvxctlWriteTest : public KvxctlTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(KvxctlWriteTest, SendsTheWindowsFrameAndTheUnitTakesIt) {
  const Ran ran = Run(GetParam().args);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "ok\n");
  EXPECT_EQ(FramesReceived(), std::vector<std::string>{GetParam().frame});
  EXPECT_TRUE(unit->WithModel([](const sim::DeviceModel& model) { return GetParam().holds(model); }));
}

INSTANTIATE_TEST_SUITE_P(Commands, KvxctlWriteTest,
                         testing::Values(WriteCase{"display_with_codes",
                                                   {"write", "display", "263", "--codes", "1,0,0"},
                                                   "01 10 00 01 00 01 02 05 07 E5 13",
                                                   [](const auto& m) { return m.state().display == 0x0507; }},
                                         WriteCase{"leds",
                                                   {"leds", "green,red,off,off,off,off,off,red"},
                                                   "01 10 00 02 00 01 02 80 09 06 74",
                                                   [](const auto& m) { return m.state().leds == 0x8009; }},
                                         WriteCase{"outputs_pk1_and_12v",
                                                   {"outputs", "pk1", "12v"},
                                                   "01 10 00 03 00 01 02 00 05 66 60",
                                                   [](const auto& m) { return m.state().outputs == 0x0005; }},
                                         WriteCase{"mode_dozownik",
                                                   {"mode", "Dozownik"},
                                                   "01 10 00 64 00 01 02 00 08 AF B2",
                                                   [](const auto& m) { return m.state().mode == 2; }},
                                         WriteCase{"set_address",
                                                   {"set-address", "7"},
                                                   "01 10 00 64 00 01 02 07 02 2D 85",
                                                   [](const auto& m) { return m.state().address == 7; }},
                                         WriteCase{
                                             "reset",
                                             {"reset"},
                                             "01 10 00 64 00 01 02 00 01 6F B4",
                                             [](const auto& m) { return m.mode() == sim::UnitMode::kBootloader; }}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unit sits in its bootloader for a while after a reset: --wait ends
// once it answers its device register again, out of the bootloader.
TEST_F(KvxctlTest, ResetWaitEndsOnceTheUnitAnswersAgain) {
  // Back within the small timings' limit.
  unit->WithModel([](sim::DeviceModel& model) { model.SetListenTime(QuickTimings().comeback_limit / 4); });
  const Ran ran = Run({"reset", "--wait", "--json"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "{\"firmware\":\"0.12\",\"result\":\"done\"}\n");
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& m) { return m.mode(); }), sim::UnitMode::kModbus);
  const std::vector<std::string> frames = FramesReceived();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames.front(), "01 10 00 64 00 01 02 00 01 6F B4");
  EXPECT_EQ(frames.back(), "01 03 00 64 00 01 C5 D5");
}

// A unit that answers at once, and one slower than the reading's period,
// for which the model skips the turns that come while a reading is on the
// line: a skipped turn is no reading and sends nothing.
struct MonitorCase {
  const char* name;
  std::chrono::milliseconds answer_delay;
};

class KvxctlMonitorTest : public KvxctlTest, public testing::WithParamInterface<MonitorCase> {};

// Three readings asked, three polls written and no fourth; at the end,
// what the line did.
TEST_P(KvxctlMonitorTest, MonitorPrintsALineOnlyWhenTheDisplayChanges) {
  unit->WithModel([](sim::DeviceModel& model) {
    model.state().display = 0x0507;
    sim::Faults faults;
    faults.answer_delay = GetParam().answer_delay;
    model.SetFaults(faults);
  });
  // Far over the slow unit's answer, so that no reading goes unanswered.
  const Ran ran = Run({"monitor", "--readings", "3", "--timeout", "2000"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const std::string statistics =
      "line: 3 sent, 3 answered, 0 unanswered, 0 late, 0 refused, 0 bad CRC, 0 cut short, 0 from another address, 0 "
      "not fitting, 0 echoes; answer time least ";
  ASSERT_EQ(ran.out.find("display 263 codes 1,0,0\n" + statistics), 0u) << ran.out;
  EXPECT_NE(ran.out.find(" ms, median "), std::string::npos) << ran.out;
  EXPECT_EQ(FramesReceived(), std::vector<std::string>(3, "01 03 00 01 00 07 55 C8"));
}

INSTANTIATE_TEST_SUITE_P(Units, KvxctlMonitorTest,
                         testing::Values(MonitorCase{"answering_at_once", std::chrono::milliseconds(0)},
                                         // Four turns of the quick timings' reading for each answer.
                                         MonitorCase{"slower_than_the_reading", 4 * QuickTimings().auto_read_period}),
                         [](const auto& info) { return std::string(info.param.name); });

// A unit that takes most of the designed answer time is read at the first
// request.
TEST_F(KvxctlTest, ASlowUnitAnswersWithinTheDefaultAnswerTime) {
  unit->WithModel([](sim::DeviceModel& model) {
    model.state().display = 0x0507;
    sim::Faults faults;
    faults.answer_delay = std::chrono::milliseconds(250);
    model.SetFaults(faults);
  });
  const Ran ran = Kvxctl({"read", "display", "--port", Port()}, Timings{});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "display 263 codes 1,0,0\n");
  EXPECT_TRUE(ran.err.empty()) << ran.err;
  EXPECT_EQ(FramesReceived(), std::vector<std::string>{"01 03 00 01 00 01 D5 CA"});
}

TEST_F(KvxctlTest, PortsListsTheVariablesPathsFirst) {
  const QByteArray before = qgetenv("KVX_PORTS");
  qputenv("KVX_PORTS", Port().toLocal8Bit());
  const Ran ran = Kvxctl({"ports"});
  qputenv("KVX_PORTS", before);
  EXPECT_EQ(ran.exit_code, 0);
  EXPECT_EQ(ran.out.substr(0, ran.out.find('\t')), unit->port_path());
}

struct FailureCase {
  const char* name;
  QStringList args;
  std::function<void(sim::Faults&)> fault;
  int exit_code;
  const char* says;  // part of the one line on standard error
  uint64_t frames;   // how many frames reached the unit: the request and its retries
};

class KvxctlFailureTest : public KvxctlTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(KvxctlFailureTest, OneLineOnStandardErrorAndItsExitCode) {
  const FailureCase& c = GetParam();
  unit->WithModel([&](sim::DeviceModel& model) {
    sim::Faults faults;
    c.fault(faults);
    model.SetFaults(faults);
  });
  QStringList args = c.args;
  for (QString& arg : args) arg.replace("UNIT", Port());
  const Ran ran = Kvxctl(args);
  EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
  EXPECT_NE(ran.err.find(c.says), std::string::npos) << ran.err;
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
  EXPECT_EQ(FramesTaken(), c.frames);
}

const auto kNoFault = [](sim::Faults&) {};

INSTANTIATE_TEST_SUITE_P(
    Failures, KvxctlFailureTest,
    testing::Values(
        FailureCase{"unknown_command", {"blink", "--port", "UNIT"}, kNoFault, 2, "unknown command 'blink'", 0},
        FailureCase{"no_port", {"read", "display"}, kNoFault, 2, "no port given", 0},
        FailureCase{"bad_led_state",
                    {"leds", "on,off,off,off,off,off,off,off", "--port", "UNIT"},
                    kNoFault,
                    2,
                    "an LED is off, green or red",
                    0},
        FailureCase{"number_too_big", {"write", "display", "1024", "--port", "UNIT"}, kNoFault, 2, "from 0 to 1023", 0},
        FailureCase{"no_answer",
                    {"read", "device", "--port", "UNIT", "--timeout", "100"},
                    [](sim::Faults& f) { f.silent_from_frame = 1; },
                    3,
                    "nothing came back from address 1 (attempts: 3)",
                    3},
        FailureCase{"answers_from_another_address",
                    {"read", "device", "--port", "UNIT", "--timeout", "100"},
                    [](sim::Faults& f) { f.answer_from_address = 9; },
                    3,
                    "the unit at address 9 answered (asked: 1)",
                    3},
        // Well after the three attempts' answer times: an answer that came
        // within them would still be taken for a copy of the request.
        FailureCase{"answers_later_than_the_answer_time",
                    {"read", "device", "--port", "UNIT"},
                    [](sim::Faults& f) { f.answer_delay = std::chrono::milliseconds(2000); },
                    3,
                    "nothing came back from address 1 (attempts: 3)",
                    3},
        FailureCase{"port_lost",
                    {"read", "device", "--port", "UNIT"},
                    [](sim::Faults& f) { f.hang_up_at_frame = 1; },
                    4,
                    "Connection lost on com port",
                    1}),
    [](const auto& info) { return std::string(info.param.name); });

// A port that will not open: the failure, then what to do about it in
// kvxctl's own commands, two lines.
TEST_F(KvxctlTest, APortThatWillNotOpenSaysWhatToDo) {
  const Ran ran = Kvxctl({"read", "device", "--port", "/nonexistent/kvx"});
  EXPECT_EQ(ran.exit_code, 4);
  EXPECT_EQ(ran.err,
            "kvxctl: /nonexistent/kvx: Unable to open com port (Error: 2)\n"
            "kvxctl: /nonexistent/kvx: the port is not there: plug the adapter in; kvxctl ports lists the ports\n");
}

// kvxctl run as a user in no group. Only root can take the unit's terminal
// from the user's groups and run kvxctl so.
Ran ReadDeviceAsNobody(const std::string& port) {
  return KvxctlProgram({"--reuid=65534", "--regid=65534", "--clear-groups", KVXCTL_PATH, "read", "device", "--port",
                        QString::fromStdString(port)},
                       QProcessEnvironment::systemEnvironment(), "setpriv");
}

// A real device file in a group the user is not in: the hint names the group
// the file belongs to.
TEST_F(KvxctlTest, APortWithoutPermissionNamesTheGroupThatOwnsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the port to another group and run as another user";
  const group* owner = getgrnam("uucp");
  if (owner == nullptr) GTEST_SKIP() << "no group uucp";
  const std::string& port = unit->port_path();
  ASSERT_EQ(chown(port.c_str(), 0, owner->gr_gid), 0);
  ASSERT_EQ(chmod(port.c_str(), 0660), 0);

  const Ran ran = ReadDeviceAsNobody(port);
  const std::string& err = ran.err;
  EXPECT_EQ(ran.exit_code, 4) << err;
  EXPECT_NE(err.find(port + ": Unable to open com port (Error: 13)\n"), std::string::npos) << err;
  EXPECT_NE(err.find("belongs to group uucp"), std::string::npos) << err;
  EXPECT_NE(err.find("\"sudo usermod -aG uucp $USER\""), std::string::npos) << err;
}

// A port only root may open: joining root is never advised; the udev rule
// that gives the port to a serial group by its kernel name is, with its file
// and the commands that load it. A file of the test's own stands for the
// device file, in a folder anyone may enter.
TEST_F(KvxctlTest, APortOnlyRootMayOpenGetsAUdevRule) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to take the port from every group and run as another user";
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const std::string port = Write("ttyKVX0", {}).toStdString();
  ASSERT_EQ(chown(port.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(port.c_str(), 0600), 0);

  const Ran ran = ReadDeviceAsNobody(port);
  const std::string& err = ran.err;
  EXPECT_EQ(ran.exit_code, 4) << err;
  EXPECT_NE(err.find("SUBSYSTEM==\"tty\", KERNEL==\"ttyKVX0\""), std::string::npos) << err;
  EXPECT_NE(err.find("/etc/udev/rules.d/"), std::string::npos) << err;
  EXPECT_NE(err.find("sudo udevadm control --reload-rules && sudo udevadm trigger"), std::string::npos) << err;
  EXPECT_EQ(err.find("usermod -aG root"), std::string::npos) << err;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.rfind("kvxctl: " + port + ": ", 0), 0u) << line;
}

// The virtual unit's pseudo-terminal, root's and open to no group, as a
// program run with sudo leaves it: its owner is the way in. A udev rule
// never reaches it, and its name is a number.
TEST_F(KvxctlTest, APseudoTerminalOfAnotherUserNamesItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own the pseudo-terminal and run as another user";
  const std::string& port = unit->port_path();
  ASSERT_EQ(chown(port.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(port.c_str(), 0620), 0);

  const Ran ran = ReadDeviceAsNobody(port);
  const std::string& err = ran.err;
  EXPECT_EQ(ran.exit_code, 4) << err;
  EXPECT_NE(err.find("kvxctl: " + port +
                     ": the pseudo-terminal belongs to user root, whose program made it, and no group may open it: "
                     "run kvxctl as root, or start the program that makes it (such as kvx-sim) as yourself, "
                     "without sudo\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("udev"), std::string::npos) << err;
  EXPECT_EQ(err.find("KERNEL=="), std::string::npos) << err;
}

using KvxctlFlashTest = KvxctlTest;

TEST_F(KvxctlFlashTest, BadFileIsRefusedBeforeTheUnitIsTouched) {
  const Ran ran = Run({"flash", Write("bad.kvx", FromHex("4D 5A 90 00 03"))});
  EXPECT_EQ(ran.exit_code, 2);
  EXPECT_NE(ran.err.find("the file's format is wrong"), std::string::npos) << ran.err;
  EXPECT_TRUE(FramesReceived().empty());
}

// Two units at once, the second silent in its bootloader: the first gets its
// whole image, and the worst result is the exit code.
TEST_F(KvxctlFlashTest, TwoUnitsAtOnceOneSilent) {
  std::optional<sim::VirtualUnit> silent;
  try {
    silent.emplace();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no second pseudo-terminal: " << e.what();
  }
  silent->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_from_frame = 2;  // hears its restart, answers no block
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  const Bytes payload = PayloadOf(3 * 128 + 7);
  const QString file = Write("update.kvx", FirmwareFileOf(payload));

  const Ran ran = Kvxctl({"flash", file, "--port", Port(), "--port", QString::fromStdString(silent->port_path())});

  EXPECT_EQ(ran.exit_code, 3) << ran.err;
  // It echoed the restart request: the first block is what went unanswered.
  EXPECT_NE(ran.err.find("block 1 of 4 was not acknowledged; the update failed"), std::string::npos) << ran.err;
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  Bytes image = payload;
  image.resize(4 * 128, 0xFF);
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.image(); }), image);
  EXPECT_NE(ran.out.find(unit->port_path() + "\tok"), std::string::npos) << ran.out;

  // At once: each unit heard its first frame before the other its last.
  const auto heard = [](sim::VirtualUnit& from) {
    LetReadTheLine(from);
    std::vector<sim::Clock::time_point> at;
    for (const sim::TraceLine& line : from.WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
      if (line.what == "RX") at.push_back(line.at);
    }
    return at;
  };
  const std::vector<sim::Clock::time_point> good = heard(*unit);
  const std::vector<sim::Clock::time_point> quiet = heard(*silent);
  ASSERT_FALSE(good.empty());
  ASSERT_FALSE(quiet.empty());
  EXPECT_LT(good.front(), quiet.back());
  EXPECT_LT(quiet.front(), good.back());
}

// The block lines are progress: on standard error, asked for here as its
// standard error is no terminal; standard output holds the result alone.
TEST_F(KvxctlFlashTest, JsonGivesALinePerBlock) {
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(2 * 128))), "--json", "--progress"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_NE(ran.err.find("\"block\":1,\"blocks\":2"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("\"block\":2,\"blocks\":2"), std::string::npos) << ran.err;
  EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
  EXPECT_NE(ran.out.find("\"result\":\"done\""), std::string::npos) << ran.out;
}

// The bar a terminal shows keeps within 80 columns, every word whole, in
// either language however large its figures grow (513 blocks, an update at
// a crawl, thousands of resends, a fast network port); before a block is
// acknowledged it says nothing of the time left or the speed.
struct BarCase {
  const char* name;
  Language language;
  const char* at_start;
  const char* at_worst;
};

class FlashBarTest : public testing::TestWithParam<BarCase> {};

TEST_P(FlashBarTest, FitsEightyColumnsWithEveryWordWhole) {
  KvxctlTranslators translators;
  UseLanguage(GetParam().language, translators);
  UpdateProgress start;
  start.blocks = 513;
  EXPECT_EQ(FlashBar(start), GetParam().at_start);
  UpdateProgress worst = start;
  worst.blocks_acknowledged = 513;
  worst.resends = 2565;
  worst.seconds_left = 2619.2;
  worst.bytes_per_second = 999999;
  const QString bar = FlashBar(worst);
  EXPECT_EQ(bar, GetParam().at_worst);
  EXPECT_LT(bar.size(), 80);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, FlashBarTest,
    testing::Values(BarCase{"english", Language::kEnglish, "[....................] 0/513 blocks, 0 resends",
                            "[####################] 513/513 blocks, 2620 s left, 2565 resends, 999999 B/s"},
                    BarCase{"polish", Language::kPolish, "[....................] 0/513 bloków, powt. 0",
                            "[####################] 513/513 bloków, zostało 2620 s, powt. 2565, 999999 B/s"}),
    [](const testing::TestParamInfo<BarCase>& info) { return std::string(info.param.name); });

// A line whose adapter gives back every frame written, before the unit's
// answer: kvxctl needs no option for it.
class KvxctlEchoTest : public KvxctlFlashTest {
 protected:
  void SetUp() override {
    KvxctlFlashTest::SetUp();
    if (IsSkipped()) return;
    sim::Faults faults;
    faults.echo = true;
    OnAFaultyLine(faults);
    unit->WithModel([](sim::DeviceModel& model) { model.state().mode = 1; });
  }
};

TEST_F(KvxctlEchoTest, ReadsAndWritesAreAnsweredAsOnAQuietLine) {
  const Ran device = Run({"read", "device"});
  EXPECT_EQ(device.exit_code, 0) << device.err;
  EXPECT_EQ(device.out, "firmware 0.12 mode Vacuum\n");
  const Ran display = Run({"read", "display"});
  EXPECT_EQ(display.exit_code, 0) << display.err;
  EXPECT_EQ(display.out, "display 263 codes 1,0,0\n");
  const Ran mode = Run({"mode", "Dozownik"});
  EXPECT_EQ(mode.exit_code, 0) << mode.err;
  EXPECT_EQ(mode.out, "ok\n");
  // Each frame once: no retry was needed.
  EXPECT_EQ(FramesReceived(), (std::vector<std::string>{"01 03 00 64 00 01 C5 D5", "01 03 00 01 00 01 D5 CA",
                                                        "01 10 00 64 00 01 02 00 08 AF B2"}));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.state().mode; }), 2);
}

// The largest file there is: 64 KiB less one byte, 512 blocks.
TEST_F(KvxctlEchoTest, FlashOf64KiBArrivesWhole) {
  const Bytes file = FirmwareFileOfSize(65535);
  const Ran ran = Run({"flash", Write("update.kvx", file)});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  Bytes image(file.begin() + 3, file.end() - 1);
  image.resize(512 * 128, 0xFF);
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.image(); }), image);
}

}  // namespace
}  // namespace kvx
