/*
 * Checks the port lists built from a colon-separated list of paths, from the ports the system
 * reports, and from both joined. The fixture gives one pseudo-terminal two names, its own path and
 * a symbolic link, to tell the name given from the device it resolves to. Real ports differ
 * between machines, so what is expected of them is worked out from the same Qt query. KVX_PORTS
 * belongs to the whole process and is therefore set only within a scope.
 */
#include "session/port_list.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "sim/pseudo_terminal.h"
#include "tests/session/try_pseudo_terminal.h"

namespace kvx {
namespace {

// Turns a list into one line of text, so a failed comparison shows names and devices in order; an
// empty list gives an empty string.
std::string Describe(const std::vector<PortEntry>& entries) {
  std::string text;
  for (const PortEntry& entry : entries) {
    text += (text.empty() ? "" : ", ") + entry.port_name.toStdString() + " = " + entry.device_name.toStdString();
  }
  return text;
}

// Sets a variable for one scope and puts the old value back.
class ScopedEnvironment {
 public:
  // The initialisers run before the body, so the old value is read before it is overwritten.
  ScopedEnvironment(const char* name, const QString& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name_, value.toLocal8Bit());
  }
  ~ScopedEnvironment() {
    // A variable that was unset must be removed again, not set to empty; qgetenv returns an empty
    // array in both cases, hence the separate flag.
    if (had_) {
      qputenv(name_, old_);
    } else {
      qunsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object, as the string literals used
  // here do.
  const char* name_;
  bool had_;
  QByteArray old_;
};

class PortListTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    pty_ = TryPseudoTerminal(why_not);
    // The skip returns from SetUp, so neither the rest of it nor the test body runs without a
    // terminal.
    if (!pty_) GTEST_SKIP() << why_not;
    ASSERT_TRUE(dir_.isValid());
    link_ = dir_.filePath("kvx-unit");
    ASSERT_TRUE(QFile::link(pty(), link_));
  }

  QString pty() const { return QString::fromStdString(pty_->device_path()); }

  std::unique_ptr<sim::PseudoTerminal> pty_;
  QTemporaryDir dir_;
  QString link_;
};

TEST_F(PortListTest, PathsAreListedInOrderWithWhatTheyResolveTo) {
  const QString missing = dir_.filePath("not-there");
  struct Case {
    const char* name;
    QString paths;
    std::vector<PortEntry> entries;
  };
  // Splitting ":link::pty:" at the colons gives five pieces, three of them empty, which leaves two
  // entries.
  const std::vector<Case> cases = {
      {"nothing", "", {}},
      {"only separators", "::", {}},
      {"one terminal", pty(), {{pty(), pty()}}},
      {"link to a terminal", link_, {{link_, pty()}}},
      {"order kept, empty entries skipped", ":" + link_ + "::" + pty() + ":", {{link_, pty()}, {pty(), pty()}}},
      {"missing path shown as given", missing, {{missing, missing}}},
      // A network port is one entry, its colons kept, and its own device name.
      {"network ports whole",
       "tcp://127.0.0.1:4001:" + pty() + ":rfc2217://unit-7.line:4002",
       {{"tcp://127.0.0.1:4001", "tcp://127.0.0.1:4001"},
        {pty(), pty()},
        {"rfc2217://unit-7.line:4002", "rfc2217://unit-7.line:4002"}}},
      {"network port with an IPv6 address",
       "tcp://[::1]:4001::" + link_,
       {{"tcp://[::1]:4001", "tcp://[::1]:4001"}, {link_, pty()}}},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Describe(PortsOfPathList(row.paths)), Describe(row.entries));
  }
}

TEST_F(PortListTest, SystemListPutsTheVariablesPathsBeforeTheSystemsPorts) {
  // Both names stay listed although they resolve to the same device.
  std::vector<PortEntry> expected = {{pty(), pty()}, {link_, pty()}};
  for (const PortEntry& entry : PortsOfSystem(QSerialPortInfo::availablePorts())) expected.push_back(entry);
  {
    // The inner block restores the variable before the second setting below saves it.
    const ScopedEnvironment ports("KVX_PORTS", pty() + "::" + link_);
    const std::optional<std::vector<PortEntry>> listed = SystemPortList().List();
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(Describe(*listed), Describe(expected));
  }
  // The variable is read at every listing.
  const ScopedEnvironment ports("KVX_PORTS", "");
  EXPECT_EQ(Describe(*SystemPortList().List()), Describe(PortsOfSystem(QSerialPortInfo::availablePorts())));
}

TEST(SortedByPortName, SortsByNameAndKeepsTheOrderOfEqualNames) {
  // Of the two ttyACM0 entries the one given first must stay first, so the sort has to be stable.
  const std::vector<PortEntry> sorted = SortedByPortName({
      {"ttyUSB0", "FT232R USB UART"},
      {"ttyACM0", "/dev/ttyACM0"},
      {"ttyS0", "/dev/ttyS0"},
      {"ttyACM0", "second adapter"},
      {"COM3", "\\Device\\Serial1"},
  });
  EXPECT_EQ(Describe(sorted),
            "COM3 = \\Device\\Serial1, ttyACM0 = /dev/ttyACM0, ttyACM0 = second adapter, "
            "ttyS0 = /dev/ttyS0, ttyUSB0 = FT232R USB UART");
}

TEST(PortsOfSystem, NamesEachPortByDescriptionElseLocation) {
  const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
  const std::vector<PortEntry> entries = PortsOfSystem(infos);
  ASSERT_EQ(entries.size(), static_cast<size_t>(infos.size()));
  EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                             [](const PortEntry& a, const PortEntry& b) { return a.port_name < b.port_name; }));
  for (const QSerialPortInfo& info : infos) {
    SCOPED_TRACE(info.portName().toStdString());
    const QString device = info.description().isEmpty() ? info.systemLocation() : info.description();
    // Searched for rather than matched by index, since the entries are sorted and the system's
    // list need not be.
    EXPECT_NE(std::find(entries.begin(), entries.end(), PortEntry{info.portName(), device}), entries.end());
  }
}

}  // namespace
}  // namespace kvx
