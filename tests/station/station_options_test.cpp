// The station's options, as kvxctl station and kvx --station take them:
// the same options are refused by both, in the same words and with the
// same exit code, or taken by both, whose station then starts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "stationscreen/station_launcher.h"
#include "stationscreen/station_screen.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_port_list.h"
#include "tests/support/quick_timings.h"
#include "tests/support/spin_until.h"

namespace kvx {
namespace {

// PORT in a row stands for the port the station is given first.
struct OptionCase {
  const char* name;
  QStringList options;
  QString refused;  // in both front ends' words; empty: taken
};

class StationOptionsTest : public testing::TestWithParam<OptionCase> {
 protected:
  QTemporaryDir dir;
  // No adapter there: a station taken keeps trying its port.
  const QString port = dir.filePath("no-adapter");

  QStringList Options() const {
    QStringList options = GetParam().options;
    return options.replaceInStrings("PORT", port);
  }
  QString Refused() const { return QString(GetParam().refused).replace("PORT", port); }
};

TEST_P(StationOptionsTest, AreTakenOrRefusedAlikeByKvxctlAndTheStationScreen) {
  const QString file = WriteFileIn(dir, "update.kvx", FirmwareFileOf(PayloadOf(2 * 128)));

  // Bad usage ends kvxctl before its run returns; a station taken runs on.
  InProcessKvxctl kvxctl(QStringList{"station", file, "--port", port} + Options());
  if (Refused().isEmpty()) {
    EXPECT_FALSE(kvxctl.finished()) << kvxctl.err();
  } else {
    ASSERT_TRUE(kvxctl.finished());
    const Ran ran = kvxctl.Finish();
    EXPECT_EQ(ran.exit_code, 2);
    EXPECT_EQ(ran.err, "kvxctl: " + Refused().toStdString() + "\n");
  }

  const CommandLine line = ReadCommandLine(QStringList{"kvx", "--station", file, "--port", port} + Options());
  ASSERT_TRUE(line.station);
  FakeDesktop desktop;
  FakePortList machine;
  StationLauncher launcher(desktop, machine, QuickTimings());
  std::optional<int> ended;
  QObject::connect(&launcher, &StationLauncher::Ended, [&ended](int exit_code) { ended = exit_code; });
  launcher.Launch(*line.station, line.station_form);
  if (Refused().isEmpty()) {
    EXPECT_EQ(desktop.events, QStringList{});
    ASSERT_NE(launcher.screen(), nullptr);
    EXPECT_TRUE(launcher.screen()->isVisible());
  } else {
    EXPECT_EQ(desktop.events, QStringList{"error: " + Refused()});
    ASSERT_EQ(launcher.screen(), nullptr);
    ASSERT_TRUE(SpinUntil([&ended] { return ended.has_value(); }, 60000));
    EXPECT_EQ(*ended, 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, StationOptionsTest,
    testing::Values(
        OptionCase{"an_address_by_its_short_name", {"-a", "7"}, ""},
        OptionCase{"an_empty_address", {"--address", ""}, "--address must be a number from 1 to 255, not ''"},
        OptionCase{"the_broadcast_address", {"--address", "0"}, "--address must be a number from 1 to 255, not '0'"},
        OptionCase{"a_timeout_by_its_short_name", {"-t", "250"}, ""},
        OptionCase{"an_empty_timeout", {"--timeout", ""}, "--timeout must be a number from 1 to 600000, not ''"},
        OptionCase{"a_count", {"--count", "2"}, ""},
        OptionCase{"an_empty_count", {"--count", ""}, "--count must be a number from 1 to 1073741824, not ''"},
        OptionCase{"a_version", {"--expect-version", "0.12"}, ""},
        OptionCase{"an_empty_version", {"--expect-version", ""}, "--expect-version takes a version as 0.12, not ''"},
        OptionCase{"forced_without_a_version", {"--force"}, "--force needs --expect-version"},
        OptionCase{"forced_with_an_empty_version",
                   {"--force", "--expect-version", ""},
                   "--expect-version takes a version as 0.12, not ''"},
        OptionCase{"inputs_without_the_check", {"--inputs-expect", "0x0181"}, "--inputs-expect needs --check"},
        OptionCase{"the_check_with_its_inputs", {"--check", "--inputs-expect", "0x0181"}, ""},
        OptionCase{"inputs_beyond_fab",
                   {"--check", "--inputs-expect", "0x0200"},
                   "--inputs-expect takes the inputs as 0x0181 (at most 0x01FF), not '0x0200'"},
        OptionCase{"a_port_given_twice", {"--port", "PORT"}, "the port PORT is given twice"},
        // A path left empty is no report, as flash --report takes it.
        OptionCase{"an_empty_report", {"--report", ""}, ""},
        OptionCase{"two_faults_force_told_first", {"--address", "", "--force"}, "--force needs --expect-version"},
        OptionCase{"two_faults_the_address_told_first",
                   {"--count", "0", "--address", "0"},
                   "--address must be a number from 1 to 255, not '0'"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

// The start form holds the options it shows: a field left empty is an
// option not given, whatever the command line gave it. One it does not
// show keeps what the command line gave, and is checked as given.
TEST(StationFormOptionsTest, TakesItsFieldsAsTheyStandAndTheRestAsGiven) {
  struct FormCase {
    QStringList options;
    QString refused;
  };
  for (const FormCase& row : {FormCase{{"--count", ""}, ""},
                              FormCase{{"--address", ""}, "--address must be a number from 1 to 255, not ''"}}) {
    QTemporaryDir dir;
    const CommandLine line = ReadCommandLine(QStringList{"kvx", "--station-form"} + row.options);
    ASSERT_TRUE(line.station);
    FakeDesktop desktop;
    FakePortList machine;
    StationLauncher launcher(desktop, machine, QuickTimings());
    launcher.Launch(*line.station, line.station_form);
    QWidget* form = nullptr;
    for (QWidget* each : QApplication::topLevelWidgets()) {
      if (each->objectName() == "StationForm" && each->isVisible()) form = each;
    }
    ASSERT_NE(form, nullptr);
    form->findChild<QLineEdit*>("fileEdit")->setText(WriteFileIn(dir, "update.kvx", FirmwareFileOf(PayloadOf(256))));
    form->findChild<QLineEdit*>("otherPortsEdit")->setText(dir.filePath("no-adapter"));
    form->findChild<QPushButton*>("startButton")->click();
    if (row.refused.isEmpty()) {
      EXPECT_EQ(desktop.events, QStringList{}) << row.options.join(' ').toStdString();
      EXPECT_NE(launcher.screen(), nullptr);
    } else {
      EXPECT_EQ(desktop.events, QStringList{"error: " + row.refused});
      EXPECT_EQ(launcher.screen(), nullptr);
      form->close();
    }
  }
}

}  // namespace
}  // namespace kvx
