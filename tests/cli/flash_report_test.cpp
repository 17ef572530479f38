// flash --report, a production line's record, and where progress goes:
// standard error, when it is a terminal or progress is asked for.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <map>
#include <string>

#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"

namespace kvx {
namespace {

// Inside this namespace the plain name Bytes means this function, so the type has to be written
// kvx::Bytes. The result holds its own copy of the data.
QByteArray Bytes(const kvx::Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QList<QByteArray> FileLines(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  // A text that ends in a newline splits into its lines plus one empty piece: "a\n" gives "a" and
  // "". That piece proves the last line was ended and is then dropped. An empty file still gives
  // one empty piece, so last() has something to return and the result is an empty list.
  QList<QByteArray> lines = file.readAll().split('\n');
  EXPECT_TRUE(lines.last().isEmpty()) << "the last line is not ended";
  lines.removeLast();
  return lines;
}

// Two units at once, one silent: earlier lines stay, and each unit adds its
// line with the file it was given and how its update ended.
TEST_F(KvxctlTest, FlashReportAppendsALinePerUnit) {
  std::optional<sim::VirtualUnit> silent;
  if (!StartSilentInItsBootloader(silent)) GTEST_SKIP() << "no second pseudo-terminal";
  // 261 payload bytes: two full blocks of 128 and a rest of 5.
  const kvx::Bytes firmware = FirmwareFileOf(PayloadOf(2 * 128 + 5));
  const QString file = Write("update-1.2.kvx", firmware);
  const QString report = dir.filePath("line-3.jsonl");
  {
    // The inner scope closes the file, which puts the line on disk before kvxctl opens the report.
    QFile earlier(report);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("{\"earlier\":true}\n");
  }
  const QString quiet = QString::fromStdString(silent->port_path());

  const Ran ran = Kvxctl({"flash", file, "--port", Port(), "--port", quiet, "--report", report});

  // One unit succeeds with 0 and the silent one fails with 3; the run ends with the worse of the
  // two.
  EXPECT_EQ(ran.exit_code, 3) << ran.err;
  const QList<QByteArray> lines = FileLines(report);
  ASSERT_EQ(lines.size(), 3) << ran.err;
  EXPECT_EQ(lines[0], "{\"earlier\":true}");
  // Keyed by port, since the two updates run at once and either may write its line first. The loop
  // starts at 1 to pass over the earlier line.
  std::map<QString, QJsonObject> by_port;
  for (qsizetype n = 1; n < lines.size(); ++n) {
    const QJsonObject line = QJsonDocument::fromJson(lines[n]).object();
    by_port[line.value("port").toString()] = line;
  }
  // Milliseconds and a numeric offset from UTC are both required; a time ending in Z would not
  // match.
  const QRegularExpression iso_time(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)");
  // Taken over the whole file, with magic and check byte, not over the payload alone.
  const QString sha256 = QCryptographicHash::hash(Bytes(firmware), QCryptographicHash::Sha256).toHex();
  for (const auto& [port, result, error, exit_code] :
       {std::tuple{Port(), "done", "", 0}, std::tuple{quiet, "failed", "no_answer", 3}}) {
    // Looked up with count first, because operator[] would quietly add an empty object for a port
    // that has no line.
    ASSERT_TRUE(by_port.count(port)) << lines.join('\n').toStdString();
    const QJsonObject& line = by_port[port];
    EXPECT_TRUE(iso_time.match(line.value("time").toString()).hasMatch())
        << line.value("time").toString().toStdString();
    EXPECT_EQ(line.value("address").toInt(), 1);
    EXPECT_EQ(line.value("file").toString(), "update-1.2.kvx");
    EXPECT_EQ(line.value("sha256").toString(), sha256);
    EXPECT_EQ(line.value("size").toInt(), static_cast<int>(firmware.size()));
    EXPECT_EQ(line.value("result").toString(), result);
    EXPECT_EQ(line.value("error").toString(), error);
    EXPECT_EQ(line.value("update").toString(), QString::fromLatin1(error).isEmpty() ? "done" : error);
    // The default of -1 keeps a missing exit code from passing as the 0 of a good update.
    EXPECT_EQ(line.value("exit_code").toInt(-1), exit_code);
    EXPECT_TRUE(line.value("seconds").isDouble());
    EXPECT_GT(line.value("seconds").toDouble(), 0.0);
    EXPECT_TRUE(line.value("resends").isDouble());
  }
}

// The firmware file is good and the unit is there, so the missing folder in the report's path is
// all that can stop the run.
TEST_F(KvxctlTest, AReportThatCannotBeOpenedIsBadUsageBeforeAnythingIsSent) {
  const QString file = Write("update.kvx", FirmwareFileOf(PayloadOf(128)));
  const Ran ran = Run({"flash", file, "--report", dir.filePath("missing/report.jsonl"), "--json"});
  EXPECT_EQ(ran.exit_code, 2);
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(ran.err)).object().value("error").toString(),
            "report_file")
      << ran.err;
  // FramesTaken first waits until the unit has been quiet for ten rounds of 20 ms, so a late frame
  // would still be counted.
  EXPECT_EQ(FramesTaken(), 0u);
}

TEST_F(KvxctlTest, OnlyFlashAndStationTakeAReport) {
  const Ran ran = Run({"read", "display", "--report", dir.filePath("report.jsonl")});
  EXPECT_EQ(ran.exit_code, 2);
  EXPECT_NE(ran.err.find("--report does not apply to read: it is for flash, station"), std::string::npos) << ran.err;
}

// Both streams are searched each time, so progress that moved to standard output would fail as
// well. The same unit is flashed twice and must be back in its normal mode for the scan.
TEST_F(KvxctlTest, WithoutATerminalProgressIsToldOnlyWhenAskedFor) {
  const QString file = Write("update.kvx", FirmwareFileOf(PayloadOf(3 * 128)));
  const Ran quiet = Run({"flash", file});
  EXPECT_EQ(quiet.exit_code, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out.find("blocks"), std::string::npos) << quiet.out;
  const Ran asked = Run({"flash", file, "--progress"});
  EXPECT_EQ(asked.exit_code, 0) << asked.err;
  EXPECT_NE(asked.err.find("3/3 blocks"), std::string::npos) << asked.err;
  EXPECT_EQ(asked.out.find("blocks"), std::string::npos) << asked.out;
  // Only address 1 has a unit. The two silent addresses show up in the progress, but add no line
  // to the result and leave the exit code at 0.
  const Ran scan = Run({"scan", "--from", "1", "--to", "3", "--progress"});
  EXPECT_EQ(scan.exit_code, 0) << scan.err;
  EXPECT_NE(scan.err.find("address 3 (3 of 3)"), std::string::npos) << scan.err;
  EXPECT_EQ(scan.out, "address 1 firmware 0.12 mode Mod Bus\n");
}

}  // namespace
}  // namespace kvx
