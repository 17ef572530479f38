// flash --verify: the unit is asked what it runs before the update and once
// it has come back, and each unit's line says so.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <optional>
#include <string>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"

namespace kvx {
namespace {

// Gives the last line of the text as an object, whatever was printed before it. Trimming comes
// first: with the final newline still there, lastIndexOf would find that one and leave nothing to
// parse. Text of a single line has no newline left, so lastIndexOf gives -1 and mid(0) takes it
// whole. Text that is not JSON gives an empty object, in which every value is undefined.
QJsonObject LastJsonLine(const std::string& text) {
  const QByteArray bytes = QByteArray::fromStdString(text).trimmed();
  return QJsonDocument::fromJson(bytes.mid(bytes.lastIndexOf('\n') + 1)).object();
}

// Uses EXPECT, as gtest's ASSERT cannot stand in a function that returns a value. A report that
// cannot be opened therefore fails here and then again at the caller's checks, on an empty object.
QJsonObject ReportLine(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return LastJsonLine(file.readAll().toStdString());
}

using KvxctlVerifyTest = KvxctlTest;

TEST_F(KvxctlVerifyTest, AVerifiedUpdateNamesTheVersionBeforeAndAfter) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    // The model holds a version as a whole number, told as two decimals: 13 is reported as 0.13.
    // The version before is not set here, so the 0.12 expected below is the one the virtual unit
    // starts with.
    faults.version_after_update = 13;
    model.SetFaults(faults);
  });
  const QString report = dir.filePath("line.jsonl");
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(2 * 128))), "--verify", "--expect-version",
                       "0.13", "--report", report, "--json"});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // Standard output and the report file have to tell the same, so both go through one set of
  // checks.
  for (const QJsonObject& line : {LastJsonLine(ran.out), ReportLine(report)}) {
    EXPECT_EQ(line.value("result"), QJsonValue("done"));
    EXPECT_EQ(line.value("update"), QJsonValue("done"));
    // Asks for the key itself: a successful line leaves "error" out rather than giving it as null.
    EXPECT_FALSE(line.contains("error"));
    EXPECT_EQ(line.value("verified"), QJsonValue(true));
    EXPECT_EQ(line.value("firmware_before"), QJsonValue("0.12"));
    EXPECT_EQ(line.value("firmware_after"), QJsonValue("0.13"));
  }
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
}

// A unit on the version expected already is left as it is: its version is
// read, and nothing else is sent; --force updates it all the same.
TEST_F(KvxctlVerifyTest, AUnitOnTheExpectedVersionIsLeftUnlessForced) {
  const QString file = Write("update.kvx", FirmwareFileOf(PayloadOf(128)));
  const QStringList args{"flash", file, "--verify", "--expect-version", "0.12"};
  const Ran already = Run(args);
  EXPECT_EQ(already.exit_code, 0) << already.err;
  // The time taken differs from run to run, so its three characters are copied from the output
  // itself and only their place and width are checked. The search starts after the tab that
  // follows the port, so it finds the tab after "already up to date". With a port of 10 characters
  // that tab is at 29 and the time is read from 30 to 32.
  EXPECT_EQ(already.out, Port().toStdString() + "\talready up to date\t" +
                             already.out.substr(already.out.find('\t', Port().size() + 1) + 1, 3) +
                             " s\t0 resends\tfirmware 0.12, verified\n");
  // Compared before the runs below send frames of their own. The one frame is a Modbus read: unit
  // 1, function 3, register 0x0064 (100), one register, then the CRC.
  EXPECT_EQ(FramesReceived(), std::vector<std::string>{"01 03 00 64 00 01 C5 D5"});
  const QJsonObject line = LastJsonLine(Run(args + QStringList{"--json"}).out);
  EXPECT_EQ(line.value("result"), QJsonValue("already"));
  EXPECT_FALSE(line.contains("update"));
  EXPECT_EQ(line.value("exit_code"), QJsonValue(0));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 0u);

  // The expected version is still 0.12, which the unit has before and after, so only --force makes
  // this run differ from the one before.
  const Ran forced = Run(args + QStringList{"--force", "--json"});
  EXPECT_EQ(forced.exit_code, 0) << forced.err;
  EXPECT_EQ(LastJsonLine(forced.out).value("result"), QJsonValue("done"));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
}

// One lost block: one resend, told in the singular.
TEST_F(KvxctlVerifyTest, OneResendIsToldInTheSingular) {
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.lost_data_frame = 1;
    model.SetFaults(faults);
  });
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128)))});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // The tab before and the newline after make the match exact: neither "11 resend" nor "1 resends"
  // would pass. The line ends there because without --verify no firmware field follows.
  EXPECT_NE(ran.out.find("\t1 resend\n"), std::string::npos) << ran.out;
}

TEST_F(KvxctlVerifyTest, TheTextLineTellsTheResendsAndTheCheck) {
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--verify"});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  // The text row says "ok" where the JSON line says "done".
  EXPECT_NE(ran.out.find(Port().toStdString() + "\tok\t"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find("\t0 resends\tfirmware 0.12, verified\n"), std::string::npos) << ran.out;
}

// A done update whose unit then fails its check: the unit is told failed,
// with the check's code and message, its update done in a field of its own,
// and the exit code says why. Its row names its port once.
struct CheckCase {
  const char* name;
  // Applied to a fresh set of faults for each unit, so that the case's own fault is the only one
  // played.
  std::function<void(sim::Faults&)> fault;
  QStringList options;
  int exit_code;
  const char* error;
  // The start of the message: it is compared as a prefix, and more may follow it.
  const char* message;
  // Null when no version could be read after the update. The key must still be there, as a missing
  // one reads as undefined, which does not equal null.
  QJsonValue firmware_after;
};

class KvxctlCheckTest : public KvxctlTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(KvxctlCheckTest, TheUpdateIsDoneAndTheCheckFails) {
  // Shared by the two units, so that the JSON run and the text run start from the same version and
  // meet the same fault.
  const auto prepare = [](sim::VirtualUnit& each) {
    each.WithModel([](sim::DeviceModel& model) {
      // Not on the version expected yet: it is updated.
      model.state().firmware_version = 11;
      sim::Faults faults;
      GetParam().fault(faults);
      model.SetFaults(faults);
    });
  };
  prepare(*unit);
  const QString report = dir.filePath("line.jsonl");
  const Ran ran = Run(QStringList{"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--verify", "--report",
                                  report, "--json"} +
                      GetParam().options);

  EXPECT_EQ(ran.exit_code, GetParam().exit_code) << ran.err;
  EXPECT_NE(ran.err.find(GetParam().message), std::string::npos) << ran.err;
  for (const QJsonObject& line : {LastJsonLine(ran.out), ReportLine(report)}) {
    EXPECT_EQ(line.value("result"), QJsonValue("failed"));
    EXPECT_EQ(line.value("error"), QJsonValue(GetParam().error));
    EXPECT_EQ(line.value("update"), QJsonValue("done"));
    EXPECT_TRUE(line.value("message").toString().startsWith(GetParam().message))
        << line.value("message").toString().toStdString();
    EXPECT_EQ(line.value("exit_code"), QJsonValue(GetParam().exit_code));
    EXPECT_EQ(line.value("verified"), QJsonValue(false));
    EXPECT_EQ(line.value("firmware_before"), QJsonValue("0.11"));
    EXPECT_EQ(line.value("firmware_after"), GetParam().firmware_after);
  }
  // The update itself went through once, even where the unit stays silent afterwards.
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);

  // The same unit's row as text, on a unit of its own.
  std::optional<sim::VirtualUnit> again;
  // The first unit has already taken its update and cannot play the case again. A skip here comes
  // after the JSON half has been checked.
  if (!StartAnotherUnit(again)) GTEST_SKIP() << "no second pseudo-terminal";
  prepare(*again);
  const std::string port = again->port_path();
  const Ran text = Kvxctl(QStringList{"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--verify",
                                      "--port", QString::fromStdString(port)} +
                          GetParam().options);
  // An assertion, because an empty output would pass the next check, which only looks for a second
  // mention of the port past the first.
  ASSERT_EQ(text.out.rfind(port + "\t" + GetParam().message, 0), 0u) << text.out;
  EXPECT_EQ(text.out.find(port, port.size()), std::string::npos) << text.out;
}

// The first case gives no expected version, so it fails only because the unit stays silent. In the
// second the unit goes from 0.11 to 0.13 while 0.12 is expected; starting at 0.11 keeps it from
// being taken as up to date.
INSTANTIATE_TEST_SUITE_P(Endings, KvxctlCheckTest,
                         testing::Values(CheckCase{"never_comes_back",
                                                   [](sim::Faults& f) { f.silent_after_update = true; },
                                                   {},
                                                   3,
                                                   "not_back",
                                                   "the unit did not come back after the update",
                                                   QJsonValue(QJsonValue::Null)},
                                         CheckCase{"comes_back_with_another_version",
                                                   [](sim::Faults& f) { f.version_after_update = 13; },
                                                   {"--expect-version", "0.12"},
                                                   1,
                                                   "wrong_version",
                                                   "the unit runs firmware 0.13 after the update, not 0.12",
                                                   QJsonValue("0.13")}),
                         [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// A unit already waiting in its bootloader answers no read: it is updated
// all the same, and nothing is known of it before.
TEST_F(KvxctlVerifyTest, AUnitInItsBootloaderIsUpdatedWithoutAVersionBefore) {
  // Long enough for the bootloader to be still waiting when the flash begins, after the separate
  // reset run.
  unit->WithModel([](sim::DeviceModel& model) { model.SetListenTime(std::chrono::seconds(60)); });
  ASSERT_EQ(Run({"reset"}).exit_code, 0);
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--verify", "--json"});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const QJsonObject line = LastJsonLine(ran.out);
  EXPECT_EQ(line.value("verified"), QJsonValue(true));
  EXPECT_EQ(line.value("firmware_before"), QJsonValue(QJsonValue::Null));
  EXPECT_EQ(line.value("firmware_after"), QJsonValue("0.12"));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.updates_completed(); }), 1u);
}

// Nobody at the address asked: not one block is taken, and the message
// names the address.
TEST_F(KvxctlVerifyTest, ARestartRequestNobodyAnswersNamesTheAddress) {
  // The virtual unit answers at address 1, so a request to 9 meets silence.
  const Ran ran = Run({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(128))), "--address", "9"});
  EXPECT_EQ(ran.exit_code, 3) << ran.err;
  EXPECT_NE(ran.err.find("no answer to the restart request at address 9; the update failed"), std::string::npos)
      << ran.err;
}

struct UsageCase {
  const char* name;
  // FILE stands for the path of the update, which is known only once the test has written it.
  QStringList args;
  const char* message;
};

class KvxctlVerifyUsageTest : public KvxctlTest, public testing::WithParamInterface<UsageCase> {};

TEST_P(KvxctlVerifyUsageTest, IsRefusedBeforeTheUnitIsTouched) {
  QStringList args = GetParam().args;
  // Arguments without FILE stay as they are, so the case of a read goes through the same step.
  args.replaceInStrings("FILE", Write("update.kvx", FirmwareFileOf(PayloadOf(128))));
  const Ran ran = Run(args);
  EXPECT_EQ(ran.exit_code, 2);
  EXPECT_NE(ran.err.find(GetParam().message), std::string::npos) << ran.err;
  // Not even a version read may go out before the arguments are accepted.
  EXPECT_TRUE(FramesReceived().empty());
}

// A malformed version and one too high share a message that quotes what was given: with 13 told as
// 0.13, 2.56 would be 256. An option meant for another command is refused with the name of the
// command that takes it.
INSTANTIATE_TEST_SUITE_P(Refused, KvxctlVerifyUsageTest,
                         testing::Values(UsageCase{"expect_version_without_verify",
                                                   {"flash", "FILE", "--expect-version", "0.12"},
                                                   "--expect-version needs --verify"},
                                         UsageCase{"expect_version_malformed",
                                                   {"flash", "FILE", "--verify", "--expect-version", "12"},
                                                   "--expect-version takes a version as 0.12, not '12'"},
                                         UsageCase{"expect_version_too_high",
                                                   {"flash", "FILE", "--verify", "--expect-version", "2.56"},
                                                   "--expect-version takes a version as 0.12, not '2.56'"},
                                         UsageCase{"verify_of_a_read",
                                                   {"read", "device", "--verify"},
                                                   "--verify does not apply to read: it is for flash"},
                                         UsageCase{"count_of_a_flash",
                                                   {"flash", "FILE", "--count", "2"},
                                                   "--count does not apply to flash: it is for station"}),
                         [](const testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
