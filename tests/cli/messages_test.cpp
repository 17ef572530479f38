// What kvxctl says when something is wrong: in one language per run
// (English, or Polish with --lang pl), one JSON object under --json, and for
// a port that will not open, what to do in kvxctl's own commands.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <functional>
#include <string>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Runs kvxctl with faulty arguments, files and ports and checks the exit code, the text on
// standard error and the silence on standard output. Two tables drive most of it: one for plain
// messages in English and Polish, one for the error object under --json. Their arguments hold
// placeholder words, which a test swaps for real paths just before the run, because the virtual
// unit's port and the temporary folder exist only then. The remaining tests stand alone: one puts
// Qt itself into Polish, two look at the hints that go with a port's failure. The helpers here
// split the output into lines and look for letters outside ASCII.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t from = 0;
  // A line counts only once its newline is found: "a\nb\n" gives two lines, "a\nb" gives just "a",
  // and empty text gives none. The tests that count lines therefore also require the last message
  // to end with a newline.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
    lines.push_back(text.substr(from, end - from));
    from = end + 1;
  }
  return lines;
}

bool Ascii(const std::string& text) {
  // The cast matters where char is signed: a UTF-8 byte such as 0xC5 would be negative there, pass
  // as less than 0x80, and let a Polish letter through. Empty text counts as ASCII.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct MessageCase {
  // Becomes the last part of the test's name, so it must be unique in its table and hold only
  // letters, digits and underscores. It also goes into the name of the NOTTY file.
  const char* name;
  // UNIT: the virtual unit's port, BAD: a file that is no firmware, SHORT: a
  // firmware file of 4 bytes, one too few, NOTTY: a
  // file that is no serial port, FOLDER: a folder. Qt locks a port by its name while it opens
  // it: every port name here is used by one test alone, as tests run side by
  // side.
  QStringList args;
  // In this table 2 stands for a fault in the arguments or the firmware file, 4 for a port that
  // does not open.
  int exit_code;
  // Searched for anywhere in the text. A case that ends its part with a newline also fixes where
  // the message stops, so words added at its end would fail it.
  std::string says;  // a part of standard error
};

class KvxctlMessageTest : public KvxctlTest, public testing::WithParamInterface<MessageCase> {
 protected:
  // Writes the files anew for each case, whether or not its arguments mention them, then fills in
  // a copy of the arguments, as the parameter itself is const.
  Ran RunCase() {
    QStringList args = GetParam().args;
    // Five bytes, the smallest size allowed, so the file gets past the size limit and is refused
    // for its format. With one byte less, bad_file would be told the size is wrong instead.
    const QString bad = Write("bad.kvx", FromHex("4D 5A 90 00 03"));
    const QString short_file = Write("short.kvx", FromHex("6B 76 78 65"));
    // An empty file. The case's name in it keeps two NOTTY cases from using one port name at the
    // same time.
    const QString no_tty = Write(QStringLiteral("notty-%1").arg(GetParam().name), {});
    for (QString& arg : args) {
      // Replaces parts of an argument too, not just whole ones, and one word after another on the
      // result so far. A new case must not use these capitals for anything else. Case counts in
      // the match, so the "bad" in bad.kvx is left alone by the later steps.
      arg.replace("UNIT", Port())
          .replace("BAD", bad)
          .replace("SHORT", short_file)
          .replace("NOTTY", no_tty)
          .replace("FOLDER", dir.path());
    }
    return Kvxctl(args);
  }
};

// Every line names kvxctl; an English run holds no Polish letter. Nothing is
// sent to the unit.
TEST_P(KvxctlMessageTest, SaysItInTheRunsLanguage) {
  const Ran ran = RunCase();
  EXPECT_EQ(ran.exit_code, GetParam().exit_code) << ran.err;
  EXPECT_NE(ran.err.find(GetParam().says), std::string::npos) << ran.err;
  EXPECT_EQ(ran.out, "");
  // rfind from position 0 can match only at the very start, so this asks whether the line begins
  // with the prefix.
  for (const std::string& line : Lines(ran.err)) EXPECT_EQ(line.rfind("kvxctl: ", 0), 0u) << line;
  if (!GetParam().args.contains("pl")) {
    EXPECT_TRUE(Ascii(ran.err)) << ran.err;
  }
  EXPECT_EQ(FramesTaken(), 0u);
}

// Numbers sit just outside their range: 1024 where 1023 is the highest, 0 readings where 1 is the
// lowest, 4 B where 5 is the least. Cases about options name UNIT, a port that exists, so a
// missing port cannot be what is reported. same_port_twice passes BAD as well, yet must be told
// about the port: a fault in the arguments may not be hidden by a bad file. Polish cases mostly
// repeat an English one with --lang pl, so a reworded message needs a change in both.
INSTANTIATE_TEST_SUITE_P(
    Messages, KvxctlMessageTest,
    testing::Values(
        // Named before anything else is checked: no port is given here.
        MessageCase{"unknown_command", {"bogus"}, 2, "kvxctl: unknown command 'bogus'"},
        MessageCase{"unknown_option", {"read", "display", "--bogus"}, 2, "kvxctl: unknown option '--bogus'"},
        MessageCase{"unknown_command_in_polish", {"bogus", "--lang", "pl"}, 2, "nieznane polecenie 'bogus'"},
        MessageCase{"unknown_option_in_polish", {"--lang=pl", "--bogus", "read"}, 2, "nieznana opcja '--bogus'"},
        MessageCase{"value_missing", {"read", "display", "--port"}, 2, "kvxctl: option '--port' needs a value\n"},
        MessageCase{"value_missing_in_polish", {"--lang", "pl", "read", "-a"}, 2, "opcja '-a' wymaga wartości"},
        MessageCase{"value_on_a_switch", {"read", "--verbose=yes"}, 2, "kvxctl: option '--verbose' takes no value\n"},
        MessageCase{"value_on_a_short_switch", {"read", "-v=1"}, 2, "kvxctl: option '-v' takes no value\n"},
        MessageCase{"value_on_a_switch_in_polish",
                    {"read", "--progress=1", "--lang", "pl"},
                    2,
                    "opcja '--progress' nie przyjmuje wartości"},
        // The option's value is the next argument, whatever it looks like.
        MessageCase{
            "option_as_a_value", {"read", "display", "--lang", "--port"}, 2, "--lang takes en or pl, not '--port'"},
        MessageCase{"other_language",
                    {"read", "display", "--port", "UNIT", "--lang", "de"},
                    2,
                    "--lang takes en or pl, not 'de'"},
        MessageCase{"english_asked_for",
                    {"write", "display", "1024", "--port", "UNIT", "--lang", "en"},
                    2,
                    "the number must be a number from 0 to 1023, not '1024'"},
        MessageCase{"usage_in_polish",
                    {"write", "display", "1024", "--port", "UNIT", "--lang", "pl"},
                    2,
                    "liczba musi być liczbą od 0 do 1023, a nie '1024'"},
        MessageCase{"bad_file", {"flash", "BAD", "--port", "UNIT"}, 2, "the file's format is wrong"},
        MessageCase{"bad_size",
                    {"flash", "SHORT", "--port", "UNIT"},
                    2,
                    "short.kvx: the file's size is wrong: 4 B, where 5 to 65535 B are allowed\n"},
        MessageCase{"bad_size_in_polish",
                    {"flash", "SHORT", "--port", "UNIT", "--lang", "pl"},
                    2,
                    "short.kvx: Nieprawidłowy rozmiar pliku: 4 B, dozwolony od 5 do 65535 B\n"},
        MessageCase{"no_readings",
                    {"monitor", "--readings", "0", "--port", "UNIT"},
                    2,
                    "--readings must be a number from 1 to 1073741824, not '0'"},
        MessageCase{"network_port_without_its_port_number",
                    {"read", "device", "--port", "tcp://127.0.0.1"},
                    2,
                    "kvxctl: tcp://127.0.0.1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT"},
        MessageCase{"same_port_twice", {"flash", "BAD", "--port", "UNIT", "--port", "UNIT"}, 2, " is given twice"},
        MessageCase{"expected_version_without_verify_in_polish",
                    {"flash", "BAD", "--port", "UNIT", "--expect-version", "0.12", "--lang", "pl"},
                    2,
                    "--expect-version wymaga --verify"},
        MessageCase{"count_of_a_read_in_polish",
                    {"read", "display", "--port", "UNIT", "--count", "2", "--lang", "pl"},
                    2,
                    "--count nie dotyczy polecenia read: jest dla station"},
        MessageCase{"same_port_twice_in_polish",
                    {"flash", "BAD", "--port", "UNIT", "--port", "UNIT", "--lang", "pl"},
                    2,
                    " podano dwa razy"},
        MessageCase{"bad_file_in_polish", {"flash", "BAD", "--port", "UNIT", "--lang", "pl"}, 2, "Zły format pliku"},
        MessageCase{"port_gone",
                    {"read", "device", "--port", "/nonexistent/kvx-gone"},
                    4,
                    "kvxctl: /nonexistent/kvx-gone: the port is not there: plug the adapter in; kvxctl ports lists the "
                    "ports\n"},
        MessageCase{"port_gone_in_polish",
                    {"read", "device", "--port", "/nonexistent/kvx-gone-pl", "--lang", "pl"},
                    4,
                    "kvxctl: /nonexistent/kvx-gone-pl: portu nie ma w systemie: podłącz adapter; kvxctl ports wypisuje "
                    "porty\n"},
        MessageCase{"not_a_serial_port",
                    {"read", "device", "--port", "NOTTY"},
                    4,
                    ": this is not a serial port; kvxctl ports lists the ports\n"},
        MessageCase{"folder", {"read", "device", "--port", "FOLDER"}, 4, ": this is a folder, not a serial port"},
        MessageCase{"folder_in_polish",
                    {"read", "device", "--port", "FOLDER", "--lang", "pl"},
                    4,
                    ": to katalog, a nie port szeregowy"},
        // Port 1 of the loopback: nothing a test runs listens there.
        MessageCase{"nothing_listens",
                    {"read", "device", "--port", "tcp://127.0.0.1:1"},
                    4,
                    "kvxctl: tcp://127.0.0.1:1: nothing listens there: start the serial port server on that host"},
        // An option the command would ignore: the script believes it had an
        // effect.
        MessageCase{"readings_on_write",
                    {"write", "display", "5", "--readings", "3", "--port", "UNIT"},
                    2,
                    "kvxctl: --readings does not apply to write: it is for monitor\n"},
        MessageCase{"codes_on_monitor",
                    {"monitor", "--codes", "1,0,0", "--port", "UNIT"},
                    2,
                    "kvxctl: --codes does not apply to monitor: it is for write\n"},
        MessageCase{"from_on_read",
                    {"read", "display", "--from", "3", "--port", "UNIT"},
                    2,
                    "kvxctl: --from does not apply to read: it is for scan\n"},
        MessageCase{"report_on_read",
                    {"read", "display", "--report", "BAD", "--port", "UNIT"},
                    2,
                    "kvxctl: --report does not apply to read: it is for flash, station\n"},
        MessageCase{"address_on_scan",
                    {"scan", "--address", "5", "--port", "UNIT"},
                    2,
                    "kvxctl: --address does not apply to scan: it is for read, write, "},
        MessageCase{"wait_on_write",
                    {"write", "display", "5", "--wait", "--port", "UNIT"},
                    2,
                    "kvxctl: --wait does not apply to write: it is for reset\n"},
        MessageCase{"port_on_ports", {"ports", "--port", "UNIT"}, 2, "kvxctl: --port does not apply to ports"},
        MessageCase{"out_of_scope_in_polish",
                    {"write", "display", "5", "--readings", "3", "--port", "UNIT", "--lang", "pl"},
                    2,
                    "kvxctl: --readings nie dotyczy polecenia write: jest dla monitor\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Qt words a bad option in its own language and version; kvxctl tells the
// same whatever they are. Here Qt speaks Polish and kvxctl English.
TEST(KvxctlOptionFaultTest, DoesNotDependOnQtsWords) {
  QTranslator polish_qt;
  // Looks for qtbase_pl in Qt's own translations folder. Without it Qt would go on in English and
  // the test would prove nothing, hence the skip.
  if (!polish_qt.load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    GTEST_SKIP() << "Qt's Polish translation (qtbase_pl) is not installed";
  }
  // A translator works on the whole application, and Kvxctl runs inside this process, so Qt's
  // texts are Polish for both runs below.
  ASSERT_TRUE(QCoreApplication::installTranslator(&polish_qt));
  const Ran missing = Kvxctl({"read", "display", "--port"});
  const Ran given_to_a_switch = Kvxctl({"read", "display", "--verbose=yes"});
  // Removed before the checks, so that later tests in this process do not run with Polish Qt
  // texts.
  QCoreApplication::removeTranslator(&polish_qt);
  EXPECT_EQ(missing.exit_code, 2);
  // Compares the whole text instead of searching it, so a sentence of Qt's beside kvxctl's own
  // would fail too.
  EXPECT_EQ(missing.err, "kvxctl: option '--port' needs a value\n");
  EXPECT_EQ(given_to_a_switch.exit_code, 2);
  EXPECT_EQ(given_to_a_switch.err, "kvxctl: option '--verbose' takes no value\n");
}

struct JsonErrorCase {
  const char* name;
  QStringList args;
  int exit_code;
  const char* error;
  // Changes the faults the unit will run with. The default changes nothing, so a case that leaves
  // it out meets a healthy unit.
  std::function<void(sim::Faults&)> fault = [](sim::Faults&) {};
};

// The port opens normally and the line drops at the first frame. That is what separates
// port_failed from port_not_opened, which share exit code 4.
const auto kHangUpAtOnce = [](sim::Faults& f) { f.hang_up_at_frame = 1; };

class KvxctlJsonErrorTest : public KvxctlTest, public testing::WithParamInterface<JsonErrorCase> {};

// One JSON object on standard error, nothing on standard output. A port's
// failure names the port.
TEST_P(KvxctlJsonErrorTest, IsOneObjectOnStandardError) {
  // Must come before the run: a hang-up at frame 1 has to be in place when the first frame
  // arrives.
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    GetParam().fault(faults);
    model.SetFaults(faults);
  });
  QStringList args = GetParam().args;
  for (QString& arg : args) arg.replace("UNIT", Port());
  // Taken after UNIT is replaced, so it is the real path: in port_lost "--port" is at index 2 and
  // its value at 3. Without "--port" indexOf gives -1 and this picks argument 0, the command,
  // which goes unused because only exit code 4 compares it. A new case with exit code 4 must
  // therefore give --port and its value as separate arguments.
  const QString port = args[args.indexOf("--port") + 1];
  // --json goes last, after the faulty argument, so kvxctl must honour it even when an earlier
  // argument is already wrong.
  const Ran ran = Kvxctl(args << "--json");
  EXPECT_EQ(ran.exit_code, GetParam().exit_code) << ran.err;
  EXPECT_EQ(ran.out, "");
  ASSERT_EQ(Lines(ran.err).size(), 1u) << ran.err;
  const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(ran.err)).object();
  EXPECT_EQ(error.value("error").toString().toStdString(), GetParam().error) << ran.err;
  // A missing or non-numeric exit_code reads as -1, which no case expects. The number in the
  // object must agree with the one the process would return.
  EXPECT_EQ(error.value("exit_code").toInt(-1), GetParam().exit_code) << ran.err;
  EXPECT_FALSE(error.value("message").toString().isEmpty()) << ran.err;
  if (GetParam().exit_code == 4) {
    EXPECT_EQ(error.value("port").toString(), port) << ran.err;
  }
}

// usage leaves out the port altogether. no_answer asks address 9, where the unit stays silent,
// with a timeout of 50 to keep the wait short.
INSTANTIATE_TEST_SUITE_P(
    Errors, KvxctlJsonErrorTest,
    testing::Values(
        JsonErrorCase{"unknown_command", {"bogus"}, 2, "unknown_command"},
        JsonErrorCase{"unknown_option", {"read", "--bogus"}, 2, "unknown_option"},
        JsonErrorCase{"usage", {"read", "display"}, 2, "usage"},
        JsonErrorCase{"port_gone", {"read", "display", "--port", "/nonexistent/kvx-json"}, 4, "port_not_opened"},
        JsonErrorCase{"nothing_listens", {"read", "display", "--port", "tcp://127.0.0.1:1"}, 4, "port_not_opened"},
        JsonErrorCase{"port_lost", {"read", "display", "--port", "UNIT"}, 4, "port_failed", kHangUpAtOnce},
        JsonErrorCase{
            "no_answer", {"read", "device", "--port", "UNIT", "--address", "9", "--timeout", "50"}, 3, "no_answer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KvxctlTest, APortErrorUnderJsonCarriesItsHint) {
  const Ran ran = Kvxctl({"read", "device", "--port", "/nonexistent/kvx-hint", "--json"});
  const QJsonObject error = QJsonDocument::fromJson(QByteArray::fromStdString(ran.err)).object();
  EXPECT_EQ(error.value("port").toString(), "/nonexistent/kvx-hint");
  // The hint holds the same words as the plain message but without the "kvxctl: port: " in front,
  // as the port has its own key. If the array were missing or empty, first() would give an empty
  // string and the check would fail.
  EXPECT_EQ(error.value("hint").toArray().first().toString(),
            "the port is not there: plug the adapter in; kvxctl ports lists the ports");
}

// Several ports: each row of the table stays one line, and every line of a
// hint names the port it belongs to.
TEST_F(KvxctlTest, HintsForSeveralPortsKeepToTheirPorts) {
  // A sound firmware file of one 128-byte block, so that the ports are the only thing that can go
  // wrong.
  const QString file = Write("update.kvx", FirmwareFileOf(PayloadOf(128)));
  const QString no_tty = Write("notty-several", {});
  const Ran ran = Kvxctl({"flash", file, "--port", "/nonexistent/a", "--port", no_tty});
  EXPECT_EQ(ran.exit_code, 4) << ran.err;
  const std::vector<std::string> rows = Lines(ran.out);
  ASSERT_EQ(rows.size(), 2u) << ran.out;
  // The rows follow the order of the --port options. The tab in the prefix makes sure the port's
  // name ends there.
  EXPECT_EQ(rows[0].rfind("/nonexistent/a\t", 0), 0u) << ran.out;
  EXPECT_EQ(rows[1].rfind((no_tty + "\t").toStdString(), 0), 0u) << ran.out;
  // Port, result, time and resends.
  for (const std::string& row : rows) EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 3) << row;
  const std::vector<std::string> told = Lines(ran.err);
  // Four lines for two ports, so a port's message can run over several lines, and each of them
  // needs the port's name to be understood alone.
  ASSERT_EQ(told.size(), 4u) << ran.err;
  for (const std::string& line : told) {
    EXPECT_TRUE(line.rfind("kvxctl: /nonexistent/a: ", 0) == 0 ||
                line.rfind(("kvxctl: " + no_tty + ": ").toStdString(), 0) == 0)
        << line;
  }
  // The loop above would also accept four lines about one port. These two checks make sure that
  // each port is told its own reason.
  EXPECT_NE(ran.err.find("kvxctl: /nonexistent/a: the port is not there"), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find(("kvxctl: " + no_tty + ": this is not a serial port").toStdString()), std::string::npos)
      << ran.err;
}

}  // namespace
}  // namespace kvx
