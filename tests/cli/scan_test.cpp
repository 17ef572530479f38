// kvxctl scan and --verbose against a virtual unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QProcess>
#include <optional>
#include <string>

#include "sim/device_model.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

// Runs scans and verbose reads in the test's own process against one virtual unit, and checks exit
// codes, standard output and standard error. SetUp creates the unit and moves it to address 7
// before each test, and a test that needs another address changes the model before its run. Run
// adds the unit's port to the arguments and returns once the command has ended, so the results can
// be compared at once.
class ScanCommandTest : public testing::Test {
 protected:
  // Empty until SetUp fills it, so that a constructor that throws can lead to a skip and not to a
  // failure of the fixture.
  std::optional<sim::VirtualUnit> unit;

  void SetUp() override {
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      // Skipping in SetUp also keeps the test body from running, so no test touches the empty
      // unit.
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
    unit->WithModel([](sim::DeviceModel& model) { model.state().address = 7; });
  }

  Ran Run(QStringList args) {
    args << "--port" << QString::fromStdString(unit->port_path());
    return Kvxctl(args);
  }
};

struct FoundCase {
  const char* name;
  QStringList args;
  std::string out;
};

class ScanFindsTest : public ScanCommandTest, public testing::WithParamInterface<FoundCase> {};

TEST_P(ScanFindsTest, TheUnitAtAddressSevenIsFoundWithItsVersionAndMode) {
  const Ran ran = Run(GetParam().args);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, GetParam().out);
}

// Both ends of a range are included, as the case from 7 to 7 shows. Text and JSON each give one
// line for the unit found and none for the silent addresses.
INSTANTIATE_TEST_SUITE_P(
    Output, ScanFindsTest,
    testing::Values(
        FoundCase{"text", {"scan", "--from", "1", "--to", "10"}, "address 7 firmware 0.12 mode Mod Bus\n"},
        FoundCase{"json",
                  {"scan", "--from", "1", "--to", "10", "--json"},
                  "{\"address\":7,\"firmware\":\"0.12\",\"mode\":\"modbus\",\"mode_index\":0}\n"},
        FoundCase{"range_of_one", {"scan", "--from", "7", "--to", "7"}, "address 7 firmware 0.12 mode Mod Bus\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// An address above 247 is one the tool can give: the scan goes to 255.
TEST_F(ScanCommandTest, ByDefaultTheScanReachesAUnitAt250) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().address = 250; });
  // Without --to the scan runs to its default end; starting at 240 keeps that to 16 addresses.
  const Ran ran = Run({"scan", "--from", "240"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out, "address 250 firmware 0.12 mode Mod Bus\n");
}

TEST_F(ScanCommandTest, ARangeWhereNothingAnswersExitsThree) {
  // The range starts right after the unit's address 7, so a scan that began one too low would find
  // it and fail the test.
  const Ran ran = Run({"scan", "--from", "8", "--to", "20"});
  EXPECT_EQ(ran.exit_code, 3);
  EXPECT_EQ(ran.out, "");
  EXPECT_NE(ran.err.find("no unit answered at addresses 8 to 20"), std::string::npos) << ran.err;
}

struct BadRangeCase {
  const char* name;
  QStringList args;
};

class ScanBadRangeTest : public ScanCommandTest, public testing::WithParamInterface<BadRangeCase> {};

TEST_P(ScanBadRangeTest, IsBadUsage) {
  const Ran ran = Run(GetParam().args);
  EXPECT_EQ(ran.exit_code, 2) << ran.err;
  // A unit is listening at 7, so a scan from 0 that went ahead after all would print it; empty
  // output shows that nothing was scanned.
  EXPECT_EQ(ran.out, "");
}

INSTANTIATE_TEST_SUITE_P(Ranges, ScanBadRangeTest,
                         testing::Values(BadRangeCase{"first_above_last", {"scan", "--from", "20", "--to", "10"}},
                                         BadRangeCase{"zero", {"scan", "--from", "0"}},
                                         BadRangeCase{"above_255", {"scan", "--to", "256"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pseudo-terminal has no low latency to give: said, and the port works.
TEST_F(ScanCommandTest, VerboseSaysLowLatencyWasNotGrantedAndTheCommandStillWorks) {
  for (const QStringList& args : {QStringList{"read", "device", "--address", "7", "--verbose"},
                                  QStringList{"scan", "--from", "6", "--to", "8", "--verbose"}}) {
    const Ran ran = Run(args);
    EXPECT_EQ(ran.exit_code, 0) << ran.err;
    EXPECT_NE(ran.err.find(unit->port_path() + ": low latency not granted"), std::string::npos) << ran.err;
    // Searched for and not compared whole, because the scan puts "address 7" before the text that
    // both commands share.
    EXPECT_NE(ran.out.find("firmware 0.12 mode Mod Bus"), std::string::npos) << ran.out;
  }
}

TEST_F(ScanCommandTest, WithoutVerboseNothingIsSaidAboutLowLatency) {
  const Ran ran = Run({"read", "device", "--address", "7"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // Only this phrase is ruled out; other text on standard error would not fail the test.
  EXPECT_EQ(ran.err.find("low latency"), std::string::npos) << ran.err;
}

}  // namespace
}  // namespace kvx
