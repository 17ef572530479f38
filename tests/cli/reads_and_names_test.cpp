// kvxctl for scripts: what every read shows as text and as JSON, names in
// any case and in English, and every address a unit can be given.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "sim/device_model.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"

namespace kvx {
namespace {

// A unit with something in every register.
void FillTheUnit(sim::DeviceModel& model) {
  // The low ten bits hold the number and the codes start at bit 10: 0x0507 is 0x0107, which is
  // 263, plus 0x0400, the first code.
  model.state().display = 0x0507;  // 263, codes 1,0,0
  // Each LED takes two bits, the first LED lowest: 01 is green, 10 is red, 00 is off. The 9 gives
  // green then red, and the 0x8000 makes the eighth red.
  model.state().leds = 0x8009;     // green, red, off ... red
  model.state().outputs = 0x0005;  // pk1 and 12v
  // Input 1 is bit 0, input 8 is bit 7 and FAB sits above them at bit 8: 0x0001 + 0x0080 + 0x0100.
  model.state().inputs = 0x0181;   // FAB, inputs 1 and 8
  model.state().mode = 1;
}

// One command line with its exact standard output, line end included. The JSON keys are expected
// in sorted order, so "12v" comes before "codes" and a new key belongs at its alphabetical place.
struct ReadCase {
  const char* name;
  QStringList args;
  std::string out;
  std::vector<std::string> frames;  // as the unit received them
};

class KvxctlReadTest : public KvxctlTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(KvxctlReadTest, PrintsWhatTheUnitHolds) {
  unit->WithModel(FillTheUnit);
  const Ran ran = Run(GetParam().args);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, GetParam().out);
  EXPECT_EQ(ran.err, "");
  // The whole list is compared, so a repeated or additional request fails the case even when the
  // printed text is right.
  EXPECT_EQ(FramesReceived(), GetParam().frames);
}

// A Modbus RTU request: unit 1, function 3, first register 0x0001, one register, then the CRC with
// its low byte first.
const std::string kReadDisplay = "01 03 00 01 00 01 D5 CA";
// Register 0x0064 holds both the version and the mode, so one register is enough for "read
// device". This must stay above kReadEverything, which copies it during static initialization,
// done in order of definition.
const std::string kReadDevice = "01 03 00 64 00 01 C5 D5";
// What the window reads at START: the version, then the display, LEDs,
// outputs and inputs in one read.
const std::vector<std::string> kReadEverything = {kReadDevice, "01 03 00 01 00 04 15 C9"};

INSTANTIATE_TEST_SUITE_P(
    Reads, KvxctlReadTest,
    testing::Values(
        ReadCase{"leds", {"read", "leds"}, "leds green,red,off,off,off,off,off,red\n", {"01 03 00 02 00 01 25 CA"}},
        ReadCase{"outputs", {"read", "outputs"}, "pk1 on pk2 off 12v on\n", {"01 03 00 03 00 01 74 0A"}},
        ReadCase{"all",
                 {"read", "all"},
                 "display 263 codes 1,0,0\nleds green,red,off,off,off,off,off,red\npk1 on pk2 off 12v on\n"
                 "fab on inputs 10000001\nfirmware 0.12 mode Vacuum\n",
                 kReadEverything},
        ReadCase{
            "display_json", {"read", "display", "--json"}, "{\"codes\":[1,0,0],\"display\":263}\n", {kReadDisplay}},
        ReadCase{"leds_json",
                 {"read", "leds", "--json"},
                 "{\"leds\":[\"green\",\"red\",\"off\",\"off\",\"off\",\"off\",\"off\",\"red\"]}\n",
                 {"01 03 00 02 00 01 25 CA"}},
        ReadCase{"outputs_json",
                 {"read", "outputs", "--json"},
                 "{\"12v\":true,\"pk1\":true,\"pk2\":false}\n",
                 {"01 03 00 03 00 01 74 0A"}},
        ReadCase{"inputs_json",
                 {"read", "inputs", "--json"},
                 "{\"fab\":true,\"inputs\":[true,false,false,false,false,false,false,true]}\n",
                 {"01 03 00 04 00 01 C5 CB"}},
        ReadCase{"device_json",
                 {"read", "device", "--json"},
                 "{\"firmware\":\"0.12\",\"mode\":\"vacuum\",\"mode_index\":1}\n",
                 {kReadDevice}},
        ReadCase{"all_json",
                 {"read", "all", "--json"},
                 "{\"12v\":true,\"codes\":[1,0,0],\"display\":263,\"fab\":true,\"firmware\":\"0.12\",\"inputs\":"
                 "[true,false,false,false,false,false,false,true],\"leds\":[\"green\",\"red\",\"off\",\"off\",\"off\","
                 "\"off\",\"off\",\"red\"],\"mode\":\"vacuum\",\"mode_index\":1,\"pk1\":true,\"pk2\":false}\n",
                 kReadEverything},
        ReadCase{"write_json",
                 {"write", "display", "7", "--json"},
                 "{\"result\":\"done\"}\n",
                 {"01 10 00 01 00 01 02 00 07 E6 43"}},
        ReadCase{"in_polish", {"read", "device", "--lang", "pl"}, "firmware 0.12 mode Odkurzacz\n", {kReadDevice}},
        ReadCase{"command_and_word_in_capitals", {"READ", "DISPLAY"}, "display 263 codes 1,0,0\n", {kReadDisplay}}),
    [](const auto& info) { return std::string(info.param.name); });

// The display as a number: 7, not the digits "007".
TEST_F(KvxctlTest, TheDisplayIsANumberUnderJson) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 0x0007; });
  EXPECT_EQ(Run({"read", "display", "--json"}).out, "{\"codes\":[0,0,0],\"display\":7}\n");
  // Text pads the number to three digits, while JSON gives a plain number without leading zeros.
  EXPECT_EQ(Run({"read", "display"}).out, "display 007 codes 0,0,0\n");
}

struct NameCase {
  // Becomes the end of the test's name, so it may hold only letters, digits and underscores and
  // must be unique; mode_modbus and mode_ModBus differ by case alone.
  const char* name;
  QStringList args;
  // Asked about the unit's state after the run, so a case passes on what reached the registers and
  // not on what was printed.
  std::function<bool(const sim::UnitState&)> holds;
};

class KvxctlNameTest : public KvxctlTest, public testing::WithParamInterface<NameCase> {};

TEST_P(KvxctlNameTest, IsTakenWhateverItsCaseAndInEnglish) {
  // Starting in mode 1 makes the mode cases prove a write: they expect 0 or 2, which a command
  // that did nothing would not leave behind.
  unit->WithModel([](sim::DeviceModel& model) { model.state().mode = 1; });
  const Ran ran = Run(GetParam().args);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // Keep this between the run and the look at the model: the end of the run alone is not taken as
  // proof that the unit has handled what was sent.
  LetReadTheLine(*unit);
  // GetParam is static, so the lambda can call it without capturing anything.
  EXPECT_TRUE(unit->WithModel([](const sim::DeviceModel& model) { return GetParam().holds(model.state()); }));
}

// Builds the check for one mode index. The index is captured by value, because the returned check
// outlives the call that made it.
const auto kModeIs = [](int mode) { return [mode](const sim::UnitState& s) { return s.mode == mode; }; };

// The expected words follow the register layouts: green is 1 and red in the second LED is 2 << 2,
// together 0x0009; PK1 is 1 and 12V is 4, together 0x0005, with the unnamed pk2 off. The mode
// names cover a space, no space, and both languages without --lang.
INSTANTIATE_TEST_SUITE_P(
    Names, KvxctlNameTest,
    testing::Values(
        NameCase{"leds", {"Leds", "Green,RED,off,Off,off,off,off,oFF"}, [](const auto& s) { return s.leds == 0x0009; }},
        NameCase{"outputs", {"OUTPUTS", "PK1", "12V"}, [](const auto& s) { return s.outputs == 0x0005; }},
        NameCase{"write_display",
                 {"Write", "DISPLAY", "263", "--codes", "1,0,0"},
                 [](const auto& s) { return s.display == 0x0507; }},
        NameCase{"mode_mod_bus", {"mode", "Mod Bus"}, kModeIs(0)},
        NameCase{"mode_modbus", {"mode", "modbus"}, kModeIs(0)},
        NameCase{"mode_ModBus", {"MODE", "ModBus"}, kModeIs(0)},
        NameCase{"mode_dispenser", {"mode", "Dispenser"}, kModeIs(2)},
        NameCase{"mode_dozownik", {"mode", "DOZOWNIK"}, kModeIs(2)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvxctlTest, ModeVacuumAndOdkurzaczAreOneMode) {
  for (const char* name : {"vacuum", "odkurzacz"}) {
    // Reset on each pass, or the second name would pass on the 1 left by the first.
    unit->WithModel([](sim::DeviceModel& model) { model.state().mode = 0; });
    const Ran ran = Run({"mode", name});
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    LetReadTheLine(*unit);
    EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.state().mode; }), 1) << name;
  }
}

// What set-address can give, --address can reach: 1 to 255, never 0.
TEST_F(KvxctlTest, EveryAddressSetAddressGivesCanBeReached) {
  const Ran moved = Run({"set-address", "250"});
  ASSERT_EQ(moved.exit_code, 0) << moved.err;
  LetReadTheLine(*unit);
  ASSERT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.state().address; }), 250);
  // The unit no longer answers at address 1, which the commands use when no --address is given, so
  // the new address has to be named.
  const Ran read = Run({"read", "device", "--address", "250"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.out, "firmware 0.12 mode Mod Bus\n");
  // Both commands are tried just outside each end of the range, at 0 and 256. Exit code 2 is the
  // one for bad usage.
  for (const QStringList& refused :
       {QStringList{"read", "device", "--address", "0"}, QStringList{"read", "device", "--address", "256"},
        QStringList{"set-address", "0"}, QStringList{"set-address", "256"}}) {
    const Ran ran = Run(refused);
    EXPECT_EQ(ran.exit_code, 2) << refused.join(' ').toStdString();
    EXPECT_NE(ran.err.find("from 1 to 255"), std::string::npos) << ran.err;
  }
}

// A line when the inputs change, none while they stay.
TEST_F(KvxctlTest, MonitorInputsPrintsALinePerChange) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0001; });
  // Started directly and not through Run, which waits for the end: without --readings this monitor
  // goes on until it is destroyed.
  InProcessKvxctl monitor({"monitor", "inputs", "--port", Port()});
  const std::string first = "fab off inputs 10000000\n";
  // The monitor lives on this thread's event loop, so it makes progress only while the test spins
  // it.
  ASSERT_TRUE(monitor.SpinUntil([&] { return !monitor.out().empty(); })) << monitor.err();
  EXPECT_EQ(monitor.out(), first);
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0180; });
  // Any further output ends this wait, even a repeat of the first line; the exact comparison below
  // then tells a repeat from the real change.
  ASSERT_TRUE(monitor.SpinUntil([&] { return monitor.out().size() > first.size(); })) << monitor.err();
  EXPECT_EQ(monitor.out(), first + "fab on inputs 00000001\n");
  EXPECT_FALSE(monitor.finished());
}

TEST_F(KvxctlTest, MonitorInputsWithJsonStopsAfterItsReadings) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0102; });
  // The inputs hold still for both readings, so the second one adds no line of its own.
  const Ran ran = Run({"monitor", "INPUTS", "--readings", "2", "--json"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const QStringList lines = QString::fromStdString(ran.out).trimmed().split('\n');
  // One line for the inputs and one for the statistics. Trimming first matters: the final line end
  // would otherwise split off an empty third entry.
  ASSERT_EQ(lines.size(), 2) << ran.out;
  EXPECT_EQ(lines[0], "{\"fab\":true,\"inputs\":[false,true,false,false,false,false,false,false]}");
  // The end: what the line did.
  const QJsonObject statistics = QJsonDocument::fromJson(lines[1].toUtf8()).object().value("statistics").toObject();
  EXPECT_EQ(statistics.value("sent"), QJsonValue(2));
  EXPECT_EQ(statistics.value("answered"), QJsonValue(2));
  // Compared as a QJsonValue because a missing key is undefined and fails here, whereas toObject()
  // would turn it into an empty object and pass.
  EXPECT_EQ(statistics.value("refused"), QJsonValue(QJsonObject{}));
  // The time differs from run to run, so only the presence of the median is checked.
  EXPECT_TRUE(statistics.value("answer_time_ms").toObject().contains("median")) << ran.out;
}

}  // namespace
}  // namespace kvx
