// --trace FILE: every line of traffic, as the window's traffic view writes
// it, with its time, added to the file as it happens.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/tshark.h"

namespace kvx {
namespace {

// "hh:mm:ss.zzz " in front of every line.
const QRegularExpression kTimed(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)$"));

// The file's lines, each ended in "\n".
QStringList FileLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {"cannot be read"};
  const QString text = QString::fromUtf8(file.readAll());
  if (!text.endsWith('\n')) return {"not ended: " + text};
  return text.chopped(1).split('\n');
}

// A run's first line: "# ", its date and time with the offset, then what
// ran: captured as its time and the rest.
const QRegularExpression kHeading(
    QStringLiteral("^# (\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d[+-]\\d\\d:\\d\\d) (.*)$"));

// The headings' texts after their times, and when each run began.
QStringList Headings(const QStringList& lines, std::vector<QDateTime>* began = nullptr) {
  QStringList headings;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = kHeading.match(line);
    if (!match.hasMatch()) continue;
    headings << match.captured(2);
    if (began != nullptr) began->push_back(QDateTime::fromString(match.captured(1), Qt::ISODateWithMs));
  }
  return headings;
}

QStringList WithoutHeadings(const QStringList& lines) {
  QStringList rest;
  for (const QString& line : lines) {
    if (!line.startsWith("# ")) rest << line;
  }
  return rest;
}

// The lines without their times; a line without one is marked.
QStringList Untimed(const QStringList& lines) {
  QStringList untimed;
  for (const QString& line : lines) {
    const QRegularExpressionMatch match = kTimed.match(line);
    untimed << (match.hasMatch() ? match.captured(1) : "untimed: " + line);
  }
  return untimed;
}

// A receive buffer is written each time bytes arrive: an answer in chunks
// gives a line for each, the whole answer last.
QStringList WholeAnswers(const QStringList& lines) {
  QStringList whole;
  for (qsizetype n = 0; n < lines.size(); ++n) {
    const bool grows = lines[n].startsWith("RX: ") && n + 1 < lines.size() && lines[n + 1].startsWith(lines[n]);
    if (!grows) whole << lines[n];
  }
  return whole;
}

using KvxctlTraceTest = KvxctlTest;

// Two runs of the program: the second adds to what the first left.
TEST_F(KvxctlTraceTest, AddsEveryLineWithItsTimeInTheRunsLanguage) {
  const QString trace = dir.filePath("line.trace");
  QFile earlier(trace);
  ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
  earlier.write("earlier run\n");
  earlier.close();
  const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);

  const Ran read = KvxctlProgram({"read", "display", "--trace", trace, "--port", Port()});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  const Ran unanswered = KvxctlProgram(
      {"read", "display", "--address", "9", "--timeout", "50", "--lang", "pl", "--trace", trace, "--port", Port()});
  EXPECT_EQ(unanswered.exit_code, 3) << unanswered.err;

  const QDateTime after = QDateTime::currentDateTime();

  const QStringList lines = FileLines(trace);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front(), "earlier run");
  // Each run begins with its heading, in its language.
  EXPECT_TRUE(kHeading.match(lines.value(1)).hasMatch()) << lines.value(1).toStdString();
  std::vector<QDateTime> began;
  EXPECT_EQ(Headings(lines, &began), (QStringList{"kvxctl " KVX_VERSION ", port " + Port() +
                                                      ", command: read display --trace " + trace + " --port " + Port(),
                                                  "kvxctl " KVX_VERSION ", port " + Port() +
                                                      ", polecenie: read display --address 9 --timeout "
                                                      "50 --lang pl --trace " +
                                                      trace + " --port " + Port()}));
  ASSERT_EQ(began.size(), 2U);
  EXPECT_TRUE(before <= began[0] && began[0] <= began[1] && began[1] <= after);
  EXPECT_EQ(
      WholeAnswers(Untimed(WithoutHeadings(lines.mid(1)))),
      (QStringList{"TX: 01,03,00,01,00,01,D5,CA,", "RX: 01,03,02,00,00,B8,44,", "TX: 09,03,00,01,00,01,D4,82,",
                   "BRAK ODPOWIEDZI NA: 09,03,00,01,00,01,D4,82, — nic nie wróciło", "TX: 09,03,00,01,00,01,D4,82,",
                   "BRAK ODPOWIEDZI NA: 09,03,00,01,00,01,D4,82, — nic nie wróciło", "TX: 09,03,00,01,00,01,D4,82,",
                   "BRAK ODPOWIEDZI NA: 09,03,00,01,00,01,D4,82, — nic nie wróciło"}));
}

// One trace for the units of a flash: each line tells its port after the
// time.
TEST_F(KvxctlTraceTest, FlashOverSeveralPortsNamesThePortOnEachLine) {
  std::optional<sim::VirtualUnit> second;
  try {
    second.emplace();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no second pseudo-terminal: " << e.what();
  }
  const QString other = QString::fromStdString(second->port_path());
  const QString trace = dir.filePath("flash.trace");

  const Ran ran = Kvxctl({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(2 * 128))), "--port", Port(), "--port",
                          other, "--trace", trace});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  const QStringList lines = FileLines(trace);
  // One heading for the run, with both ports.
  EXPECT_EQ(Headings(lines),
            QStringList{"kvxctl " KVX_VERSION ", port " + Port() + " " + other + ", command: flash " +
                        dir.filePath("update.kvx") + " --port " + Port() + " --port " + other + " --trace " + trace});
  QStringList sent_to;
  for (const QString& line : Untimed(WithoutHeadings(lines))) {
    const QString port = line.section(' ', 0, 0);
    EXPECT_TRUE(port == Port() || port == other) << line.toStdString();
    if (line.section(' ', 1).startsWith("TX: ") && !sent_to.contains(port)) sent_to << port;
  }
  sent_to.sort();
  QStringList both{Port(), other};
  both.sort();
  EXPECT_EQ(sent_to, both);
}

// The arguments as a shell takes them back: a name with a space or a quote
// in it is quoted.
TEST_F(KvxctlTraceTest, TheHeadingQuotesAnArgumentAShellWouldSplit) {
  const QString trace = dir.filePath("line's trace.txt");
  const Ran ran = Kvxctl({"read", "display", "--trace", trace, "--port", Port()});
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(Headings(FileLines(trace)),
            QStringList{"kvxctl " KVX_VERSION ", port " + Port() + ", command: read display --trace '" +
                        dir.filePath("line'\\''s trace.txt") + "' --port " + Port()});
}

// A trace named *.pcapng is a capture, added to run after run: each run a
// section of its own. The bootloader's frames go on their own link type
// (148), each block out and each acknowledgement in; Modbus stays on 147.
TEST_F(KvxctlTraceTest, ACaptureHoldsEachRunAndTheUpdatesBlocksOnTheirOwnLinkType) {
  const QString capture = dir.filePath("line.pcapng");
  const Ran read = Kvxctl({"read", "display", "--trace", capture, "--port", Port()});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  const Ran flash =
      Kvxctl({"flash", Write("update.kvx", FirmwareFileOf(PayloadOf(2 * 128))), "--trace", capture, "--port", Port()});
  ASSERT_EQ(flash.exit_code, 0) << flash.err;

  const TsharkRead tshark =
      TsharkFields(capture, {"frame.section_number", "frame.encap_type", "frame.p2p_dir", "modbus.func_code"});
  ASSERT_EQ(tshark.problem.toStdString(), "");
  QStringList seen;  // each kind of packet once, in the order first seen
  for (const QString& row : tshark.rows) {
    if (!seen.contains(row)) seen << row;
  }
  // Section, link type (45: the first user's, 46: the second's), direction
  // (0 out, 1 in), Modbus function.
  EXPECT_EQ(seen.join(" | ").toStdString(),
            "1\t45\t0\t3 | 1\t45\t1\t3 | "                             // the read
            "2\t45\t0\t16 | 2\t45\t1\t16 | 2\t46\t0\t | 2\t46\t1\t");  // the restart, the blocks
}

// A capture is never added to a file of another kind, which it would spoil
// for both readers.
TEST_F(KvxctlTraceTest, ACaptureIsNotAddedToAnotherKindOfFile) {
  const QString capture = dir.filePath("line.pcapng");
  Write("line.pcapng", Bytes{'n', 'o', 't', 'e', 's', '\n'});
  const Ran ran = Kvxctl({"read", "display", "--trace", capture, "--port", Port()});
  EXPECT_EQ(ran.exit_code, 2);
  EXPECT_EQ(ran.err,
            ("kvxctl: the trace " + capture + " cannot be opened: it is not a capture of that kind; give a new name\n")
                .toStdString());
  EXPECT_EQ(FileLines(capture), QStringList{"notes"});
  EXPECT_EQ(FramesTaken(), 0u);
}

struct FailedTraceCase {
  const char* name;
  const char* trace;  // under the test's folder when relative
  bool json;
  bool sent;  // the command went on
  const char* said;
};

class KvxctlFailedTraceTest : public KvxctlTest, public testing::WithParamInterface<FailedTraceCase> {};

// Told once; a trace that cannot be opened stops the command before anything
// is sent, one that fails later lets it go on. Either way the run ends in 2.
TEST_P(KvxctlFailedTraceTest, IsToldOnce) {
  const QString trace = QDir(dir.path()).absoluteFilePath(GetParam().trace);
  if (trace == "/dev/full" && !QFileInfo(trace).isWritable()) GTEST_SKIP() << "no /dev/full to write to";
  QStringList args{"read", "display", "--trace", trace};
  if (GetParam().json) args << "--json";

  const Ran ran = Run(args);

  EXPECT_EQ(ran.exit_code, 2) << ran.err;
  const QStringList told = QString::fromStdString(ran.err).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(told.size(), 1) << ran.err;
  const QString expected = QString::fromUtf8(GetParam().said).arg(trace);
  if (GetParam().json) {
    const QJsonObject object = QJsonDocument::fromJson(told.front().toUtf8()).object();
    EXPECT_EQ(object.value("error").toString(), "trace_file") << ran.err;
    EXPECT_TRUE(object.value("message").toString().startsWith(expected)) << ran.err;
  } else {
    EXPECT_TRUE(told.front().startsWith("kvxctl: " + expected)) << ran.err;
  }
  EXPECT_EQ(FramesTaken(), GetParam().sent ? 1u : 0u);
  EXPECT_EQ(ran.out.empty(), !GetParam().sent) << ran.out;
}

INSTANTIATE_TEST_SUITE_P(
    Files, KvxctlFailedTraceTest,
    testing::Values(FailedTraceCase{"folder_that_does_not_exist", "missing/line.trace", false, false,
                                    "the trace %1 cannot be opened: "},
                    FailedTraceCase{"folder_that_does_not_exist_json", "missing/line.trace", true, false,
                                    "the trace %1 cannot be opened: "},
                    FailedTraceCase{"disk_full", "/dev/full", false, true, "the trace %1 cannot be written: "},
                    FailedTraceCase{"disk_full_json", "/dev/full", true, true, "the trace %1 cannot be written: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
