// What to advise when a port will not open, from the system's error number
// and the port's device file.
#include "session/port_open_problem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <ostream>

#include "tests/session/try_pseudo_terminal.h"

namespace kvx {

// Checks the advice given when a port will not open, first from made-up facts and then from facts
// read off real files. DiagnosePortOpen turns a port name, an error number and PortFileFacts into
// a PortOpenProblem or nothing, and its form without facts finds them from the port name. Small
// builders make the facts and the expected problems, so that a table row reads as one situation
// and its advice. The printer stands outside the unnamed namespace because GoogleTest finds it by
// argument-dependent lookup, and it makes a failed comparison readable.
void PrintTo(const PortOpenProblem& problem, std::ostream* out) {
  *out << "{cause " << static_cast<int>(problem.cause) << ", " << problem.port_name.toStdString() << ", group "
       << problem.group.toStdString() << ", rule " << problem.udev_rule.toStdString() << " in "
       << problem.udev_rule_file.toStdString() << "}";
}

namespace {

// The modes build on one another, each adding one right for the group, except 0620, which gives
// the group writing without reading.
constexpr QFileDevice::Permissions kMode0600 = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kMode0640 = kMode0600 | QFileDevice::ReadGroup;
constexpr QFileDevice::Permissions kMode0660 = kMode0640 | QFileDevice::WriteGroup;
constexpr QFileDevice::Permissions kMode0620 = kMode0600 | QFileDevice::WriteGroup;

const QString kRuleFile = QStringLiteral("/etc/udev/rules.d/99-kvx-serial.rules");
// The two raw strings join into one line, so the space after the last comma of the first belongs
// to the rule. The ids must agree with those in UsbFacts, or the rows that expect this rule fail.
const QString kFtdiRule = QStringLiteral(R"(SUBSYSTEM=="tty", ATTRS{idVendor}=="0403", ATTRS{idProduct}=="6001", )"
                                         R"(GROUP="dialout", MODE="0660")");

// The rule for a port without both USB ids, matched by name instead: ttyS0 gives KERNEL=="ttyS0".
// Group and mode are the same as in the USB rule.
QString KernelRule(const char* kernel_name) {
  return QStringLiteral(R"(SUBSYSTEM=="tty", KERNEL=="%1", GROUP="dialout", MODE="0660")")
      .arg(QString::fromUtf8(kernel_name));
}

// The fields are filled by position, so a change to their order in PortFileFacts must be followed
// here. The owner and the pseudo-terminal flag are left at their defaults.
PortFileFacts UsbFacts(const char* group, QFileDevice::Permissions mode) {
  return {QString::fromUtf8(group), mode, QStringLiteral("ttyUSB0"), QStringLiteral("0403"), QStringLiteral("6001")};
}

// The two empty fields are the USB ids; without them the advice has to fall back on the kernel
// name.
PortFileFacts BuiltInFacts(const char* group, QFileDevice::Permissions mode) {
  return {QString::fromUtf8(group), mode, QStringLiteral("ttyS0"), {}, {}};
}

// A pseudo-terminal as grantpt leaves it (group tty, mode 0620), or changed.
PortFileFacts PseudoTerminalFacts(const char* group, QFileDevice::Permissions mode, const char* owner) {
  // The kernel name is the last part of /dev/pts/3, and it would make a poor match for a udev
  // rule. The flag at the end is what tells such a terminal from a built-in port.
  return {QString::fromUtf8(group), mode, QStringLiteral("3"), {}, {}, QString::fromUtf8(owner), true};
}

// For a file whose group may already read and write: the user lacks only the membership, so no
// rule is given.
PortOpenProblem JoinGroup(const char* port, const char* group) {
  return {PortOpenCause::kNoPermission, QString::fromUtf8(port), QString::fromUtf8(group), {}, {}};
}

// The group is dialout whatever group the file has now, because the rule itself sets it. A file of
// root with mode 0600 therefore leads to dialout, not root.
PortOpenProblem UdevRuleFor(const char* port, const QString& rule) {
  return {PortOpenCause::kNoGroupAccess, QString::fromUtf8(port), QStringLiteral("dialout"), rule, kRuleFile};
}

// For causes that need neither a group nor a rule; those fields must then be empty for the
// comparison to hold.
PortOpenProblem Plain(PortOpenCause cause, const char* port) { return {cause, QString::fromUtf8(port), {}, {}, {}}; }

struct DiagnosisCase {
  const char* name;
  // As the user would give it: a bare name, a path, a link or a network address. The expected
  // problem repeats it unchanged, even where the rule uses the kernel name.
  const char* port;
  // The number as Linux gives it: 13 in the permission rows, 2 for a port that is gone, 16 for a
  // busy one, 111 for a refused connection.
  int error_number;
  PortFileFacts facts;
  // Empty where there is no advice to give, which is itself the expected result for some errors.
  std::optional<PortOpenProblem> problem;
};

class DiagnosePortOpenTest : public testing::TestWithParam<DiagnosisCase> {};

TEST_P(DiagnosePortOpenTest, AdvisesWhatTheTechnicianCanDo) {
  const DiagnosisCase& c = GetParam();
  // The facts are handed in, so the rows need no such device on the machine and give the same
  // result for any user.
  EXPECT_EQ(DiagnosePortOpen(QString::fromUtf8(c.port), c.error_number, c.facts), c.problem);
}

// Never the root group: joining it would hand the user the whole system.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiagnosePortOpenTest,
    testing::Values(
        DiagnosisCase{"usb_root_root_0600", "ttyUSB0", 13, UsbFacts("root", kMode0600),
                      UdevRuleFor("ttyUSB0", kFtdiRule)},
        DiagnosisCase{"usb_root_group_0660", "ttyUSB0", 13, UsbFacts("root", kMode0660),
                      UdevRuleFor("ttyUSB0", kFtdiRule)},
        DiagnosisCase{"built_in_root_root_0600", "ttyS0", 13, BuiltInFacts("root", kMode0600),
                      UdevRuleFor("ttyS0", KernelRule("ttyS0"))},
        DiagnosisCase{"built_in_root_group_0660", "ttyS0", 13, BuiltInFacts("root", kMode0660),
                      UdevRuleFor("ttyS0", KernelRule("ttyS0"))},
        DiagnosisCase{"usb_dialout_0660", "ttyUSB0", 13, UsbFacts("dialout", kMode0660),
                      JoinGroup("ttyUSB0", "dialout")},
        DiagnosisCase{"usb_uucp_0660", "ttyUSB0", 13, UsbFacts("uucp", kMode0660), JoinGroup("ttyUSB0", "uucp")},
        DiagnosisCase{"built_in_uucp_0660", "ttyS0", 13, BuiltInFacts("uucp", kMode0660), JoinGroup("ttyS0", "uucp")},
        DiagnosisCase{"usb_dialout_0600", "ttyUSB0", 13, UsbFacts("dialout", kMode0600),
                      UdevRuleFor("ttyUSB0", kFtdiRule)},
        DiagnosisCase{"built_in_dialout_0600", "ttyS0", 13, BuiltInFacts("dialout", kMode0600),
                      UdevRuleFor("ttyS0", KernelRule("ttyS0"))},
        // Reading alone does not open a port.
        DiagnosisCase{"built_in_dialout_0640", "ttyS0", 13, BuiltInFacts("dialout", kMode0640),
                      UdevRuleFor("ttyS0", KernelRule("ttyS0"))},
        DiagnosisCase{
            "usb_without_product_id", "ttyUSB0", 13,
            PortFileFacts{QStringLiteral("root"), kMode0600, QStringLiteral("ttyUSB0"), QStringLiteral("0403"), {}},
            UdevRuleFor("ttyUSB0", KernelRule("ttyUSB0"))},
        DiagnosisCase{"by_id_link", "/dev/serial/by-id/usb-adapter-if00-port0", 13, UsbFacts("root", kMode0600),
                      UdevRuleFor("/dev/serial/by-id/usb-adapter-if00-port0", kFtdiRule)},
        // A file that cannot be looked at: dialout, the usual group.
        DiagnosisCase{"file_unknown", "ttyUSB0", 13, PortFileFacts{{}, {}, QStringLiteral("ttyUSB0"), {}, {}},
                      JoinGroup("ttyUSB0", "dialout")},
        // A pseudo-terminal is its owner's: a udev rule never reaches it.
        DiagnosisCase{
            "pseudo_terminal_of_root", "/dev/pts/3", 13, PseudoTerminalFacts("tty", kMode0620, "root"),
            PortOpenProblem{PortOpenCause::kPseudoTerminal, QStringLiteral("/dev/pts/3"), {}, {}, {}, "root"}},
        DiagnosisCase{"pseudo_terminal_its_group_may_open", "/dev/pts/3", 13,
                      PseudoTerminalFacts("uucp", kMode0660, "root"), JoinGroup("/dev/pts/3", "uucp")},
        DiagnosisCase{"gone", "ttyUSB0", 2, UsbFacts("dialout", kMode0660), Plain(PortOpenCause::kGone, "ttyUSB0")},
        DiagnosisCase{"busy", "ttyUSB0", 16, UsbFacts("dialout", kMode0660), Plain(PortOpenCause::kBusy, "ttyUSB0")},
        DiagnosisCase{"not_a_serial_port", "/dev/null", 25, BuiltInFacts("root", kMode0660),
                      Plain(PortOpenCause::kNotASerialPort, "/dev/null")},
        DiagnosisCase{"folder", "/tmp", 21, BuiltInFacts("root", kMode0660), Plain(PortOpenCause::kIsFolder, "/tmp")},
        DiagnosisCase{"input_output_error", "ttyUSB0", 5, UsbFacts("dialout", kMode0660), std::nullopt},
        DiagnosisCase{"no_such_device", "ttyUSB0", 19, UsbFacts("dialout", kMode0660), std::nullopt},
        // A network port has no device file: no group, no udev rule.
        DiagnosisCase{"tcp_access", "tcp://127.0.0.1:3001", 13, PortFileFacts{}, std::nullopt},
        DiagnosisCase{"rfc2217_access", "rfc2217://10.0.0.5:4001", 13, PortFileFacts{}, std::nullopt},
        // Of a network port's failures only a refused connection has advice.
        DiagnosisCase{"tcp_refused", "tcp://127.0.0.1:3001", 111, PortFileFacts{},
                      Plain(PortOpenCause::kNothingListens, "tcp://127.0.0.1:3001")}),
    [](const testing::TestParamInfo<DiagnosisCase>& info) { return std::string(info.param.name); });

// The system's own facts, from a file of the test's own standing for a port.
class ReadPortFileFactsTest : public testing::Test {
 protected:
  // Removed with all it holds when the test ends. GoogleTest makes a new fixture for each test, so
  // a mode set in one does not reach another.
  QTemporaryDir dir;
  // Must stay below dir: members are initialized in the order they are declared, and this one uses
  // dir.
  QString path = dir.filePath(QStringLiteral("ttyKVX0"));

  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    QFile file(path);
    // Opening for writing creates the file, and it closes when file goes out of scope. Its content
    // does not matter, only that it exists.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
};

TEST_F(ReadPortFileFactsTest, GroupModeAndNameOfTheFile) {
  // Set outright, since the mode of a new file depends on the umask of whoever runs the tests.
  ASSERT_TRUE(QFile::setPermissions(path, kMode0660));
  const PortFileFacts facts = ReadPortFileFacts(path);
  // The group depends on the machine, so it is compared with Qt's own answer. The next check is
  // needed because two empty names would also be equal.
  EXPECT_EQ(facts.group, QFileInfo(path).group());
  EXPECT_FALSE(facts.group.isEmpty());
  // Asks for the owner's and the group's rights but allows further flags, as Qt can also report
  // those of the current user. A plain comparison could fail on them.
  EXPECT_TRUE(facts.permissions.testFlags(kMode0660));
  EXPECT_EQ(facts.kernel_name, "ttyKVX0");
  // Not a USB adapter.
  EXPECT_TRUE(facts.vendor_id.isEmpty());
  EXPECT_TRUE(facts.product_id.isEmpty());
}

TEST_F(ReadPortFileFactsTest, APortNoGroupMayOpenGetsAUdevRuleByItsKernelName) {
  ASSERT_TRUE(QFile::setPermissions(path, kMode0600));
  EXPECT_FALSE(ReadPortFileFacts(path).permissions.testAnyFlags(QFileDevice::ReadGroup | QFileDevice::WriteGroup));
  // No facts are passed, so reading and diagnosing are tested together. The 13 is simply handed
  // in; nothing tries to open the file, and the result is the same for a user who could.
  EXPECT_EQ(DiagnosePortOpen(path, 13), UdevRuleFor(qPrintable(path), KernelRule("ttyKVX0")));
}

// Without following the link the name would be by-id-adapter, and a KERNEL rule made from that
// would match no device.
TEST_F(ReadPortFileFactsTest, ALinkStandsForTheFileItPointsTo) {
  const QString link = dir.filePath(QStringLiteral("by-id-adapter"));
  ASSERT_TRUE(QFile::link(path, link));
  EXPECT_EQ(ReadPortFileFacts(link).kernel_name, "ttyKVX0");
}

TEST(ReadPortFileFacts, APseudoTerminalIsKnownWithItsOwner) {
  std::string why_not;
  // Held to the end of the test, as the device is there only while the terminal is open. Where
  // none can be made the test is skipped, not failed.
  const std::unique_ptr<sim::PseudoTerminal> terminal = TryPseudoTerminal(why_not);
  if (!terminal) GTEST_SKIP() << why_not;
  const QString path = QString::fromStdString(terminal->device_path());
  const PortFileFacts facts = ReadPortFileFacts(path);
  EXPECT_TRUE(facts.pseudo_terminal);
  EXPECT_EQ(facts.owner, QFileInfo(path).owner());
  EXPECT_FALSE(facts.owner.isEmpty());
  // The opposite case: /dev/null is a character device too, yet must not be taken for a
  // pseudo-terminal.
  EXPECT_FALSE(ReadPortFileFacts(QStringLiteral("null")).pseudo_terminal);
}

TEST(ReadPortFileFacts, ABareNameIsAFileInDev) {
  const PortFileFacts facts = ReadPortFileFacts(QStringLiteral("null"));
  EXPECT_EQ(facts.group, QFileInfo(QStringLiteral("/dev/null")).group());
  EXPECT_FALSE(facts.group.isEmpty());
  EXPECT_EQ(facts.kernel_name, "null");
}

// The name is still known when the file is not, and a permission error then falls back on dialout,
// as in the file_unknown row.
TEST(ReadPortFileFacts, AMissingFileNamesNoGroup) {
  const PortFileFacts facts = ReadPortFileFacts(QStringLiteral("ttyKVXmissing"));
  EXPECT_TRUE(facts.group.isEmpty());
  EXPECT_EQ(facts.kernel_name, "ttyKVXmissing");
  EXPECT_EQ(DiagnosePortOpen(QStringLiteral("ttyKVXmissing"), 13), JoinGroup("ttyKVXmissing", "dialout"));
}

TEST(ReadPortFileFacts, ANetworkPortHasNoFile) {
  for (const char* name : {"tcp://127.0.0.1:3001", "rfc2217://localhost:4001"}) {
    // Puts the address in the failure message, since both turns of the loop run the same checks.
    SCOPED_TRACE(name);
    const PortFileFacts facts = ReadPortFileFacts(QString::fromUtf8(name));
    EXPECT_TRUE(facts.group.isEmpty());
    EXPECT_TRUE(facts.kernel_name.isEmpty());
    // No rights at all, the same as a default PortFileFacts, which is what the network rows of the
    // table hand in.
    EXPECT_EQ(facts.permissions, QFileDevice::Permissions{});
  }
}

}  // namespace
}  // namespace kvx
