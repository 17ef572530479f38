// A night of units: kvxctl station on four ports for a given time, against
// virtual units that are plugged in and pulled out again and again, each
// with a fate drawn at random: a good unit, one on the expected version
// already, a power cut in its update (the same unit is plugged in again
// later, waiting in its bootloader), silence after its update, another
// version after it, its adapter lost in the update or after it; and on the
// line answers in random pieces or an echo. Each port is a symbolic link
// that the bench points to a new pseudo-terminal when an adapter is lost.
//
// Every unit plugged in must have exactly one line in the report, true to
// what the unit went through (the units' own record), and none may be
// updated twice while it stays plugged in; the station's resident memory
// and open files must not grow. It prints the units per hour, the lines
// checked and the station's memory and files, and ends with 1 when a line
// was missing or false or the station grew.
//
//   station_soak [MINUTES] [SEED]   (default 2 minutes, a seed from the clock)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/bootloader/firmware_maker.h"
#include "tests/support/virtual_unit.h"

namespace {

using kvx::sim::DeviceModel;
using kvx::sim::VirtualUnit;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kPorts = 4;
constexpr size_t kFileSize = 65535;
constexpr size_t kBlockSize = 128;
constexpr size_t kBlocks = (kFileSize - 4 + kBlockSize - 1) / kBlockSize;
constexpr uint8_t kOldVersion = 12;
constexpr uint8_t kExpectedVersion = 13;  // --expect-version 0.13
constexpr uint8_t kOtherVersion = 14;
// A unit's line comes within this, or it is missing.
constexpr seconds kLineWait{120};
// A unit cut off is plugged in again no sooner than this.
constexpr seconds kShelfTime{10};
// The station's questions an empty port hears before the next unit goes in:
// the removal's question and both retries, and one more of its wait.
constexpr uint64_t kQuestionsOfRemoval = 4;
// The station's growth allowed from the end of its first minute to its end.
constexpr long kResidentGrowthKiB = 4096;
constexpr int kFileGrowth = 0;

enum class Fate {
  kGood,
  kAlready,           // on the expected version already
  kPowerCut,          // goes dead in its update
  kInBootloader,      // a unit cut off, plugged in again
  kSilentAfter,       // never comes back from its update
  kOtherVersion,      // comes back with another version
  kPortLostInUpdate,  // its adapter is pulled in the update
  kPortLostAfter,     // its adapter is pulled instead of the unit
};

enum class LineFault { kNone, kRandomPieces, kEcho };

const char* FateName(Fate fate) {
  switch (fate) {
    case Fate::kGood:
      return "good";
    case Fate::kAlready:
      return "already on 0.13";
    case Fate::kPowerCut:
      return "power cut in the update";
    case Fate::kInBootloader:
      return "plugged in again in its bootloader";
    case Fate::kSilentAfter:
      return "silent after the update";
    case Fate::kOtherVersion:
      return "0.14 after the update";
    case Fate::kPortLostInUpdate:
      return "adapter lost in the update";
    case Fate::kPortLostAfter:
      return "adapter lost after the update";
  }
  return "";
}

const char* LineFaultName(LineFault fault) {
  switch (fault) {
    case LineFault::kNone:
      return "";
    case LineFault::kRandomPieces:
      return ", answers in random pieces";
    case LineFault::kEcho:
      return ", echo";
  }
  return "";
}

// What a unit went through while plugged in once, from its own model.
struct Record {
  uint64_t updates = 0;
  bool image_right = false;
  uint64_t data_frames = 0;
  uint8_t version = 0;
};

// One unit plugged in once: what it is, what it went through, what the
// station said of it.
struct Plug {
  int unit = 0;  // a unit cut off keeps its number when plugged in again
  int port = 0;
  Fate fate = Fate::kGood;
  LineFault line = LineFault::kNone;
  // In its bootloader on an adapter plugged in again after a failed unit.
  bool after_failed = false;
  uint64_t cut_at_data_frame = 0;  // power cut or adapter lost in the update
  bool cut = false;
  Record record;
  // Its line on standard output, the port's first being 0: the same place
  // as its line among the port's in the report.
  std::optional<size_t> line_on_port;
};

// What the station's report and its answer are compared with.
struct Outcome {
  QString result;
  QString error;
  QString update;
  QJsonValue before;
  QJsonValue after;
};

QJsonValue Version(uint8_t version) { return QString::asprintf("%d.%02d", version / 100, version % 100); }

QString Describe(const Plug& plug) {
  return QString::asprintf("unit %d on port %d (%s%s%s)", plug.unit, plug.port + 1, FateName(plug.fate),
                           plug.after_failed ? ", on a new adapter after a failed unit" : "", LineFaultName(plug.line));
}

class Soak {
 public:
  Soak(int minutes, uint32_t seed) : minutes_(minutes), seed_(seed), random_(seed) {}

  int Run() {
    if (!dir_.isValid()) return Fail("no temporary folder");
    file_ = dir_.filePath("update.kvx");
    report_ = dir_.filePath("line.jsonl");
    const kvx::Bytes bytes = kvx::FirmwareFileOfSize(kFileSize);
    {
      QFile out(file_);
      if (!out.open(QIODevice::WriteOnly)) return Fail("the firmware file cannot be written");
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    }
    image_ = kvx::PayloadOf(kFileSize - 4);
    image_.resize(kBlocks * kBlockSize, 0xFF);

    QStringList args{"station", file_, "--report", report_, "--expect-version", "0.13", "--json", "--progress"};
    for (int n = 0; n < kPorts; ++n) {
      ports_.emplace_back();
      ports_.back().link = dir_.filePath(QStringLiteral("port%1").arg(n + 1));
      NewAdapter(n);
      args << "--port" << ports_.back().link;
    }
    std::printf("station_soak: %d minutes, seed %u, 4 ports, %zu-byte file at 115200 baud\n", minutes_, seed_,
                kFileSize);
    std::fflush(stdout);

    station_.start(QStringLiteral(KVXCTL_PATH), args);
    if (!station_.waitForStarted()) return Fail("kvxctl station did not start");
    clock_.start();
    for (int n = 0; n < kPorts; ++n) PlugNext(n);
    Loop();
    return Conclude();
  }

 private:
  struct Port {
    QString link;
    std::unique_ptr<VirtualUnit> adapter;
    std::optional<size_t> plug;  // the unit on it, waiting for its line or its removal
    std::optional<SteadyClock::time_point> pull_at;
    bool pulled = false;  // empty, until the station has noticed
    SteadyClock::time_point plugged_at;
    QString last_result;  // of the last line on it
    QString shown;        // its last state but closed, as the station shows it
    bool new_adapter = false;
    size_t lines = 0;  // told on standard output
  };

  struct Sample {
    qint64 ms;
    long kib;
    int files;  // besides the ports
    int ports;  // pseudo-terminals and their lock files
  };

  int Fail(const char* why) {
    std::fprintf(stderr, "station_soak: %s\n", why);
    return 1;
  }

  // A new pseudo-terminal behind the port's link, as an adapter plugged in
  // again: the station opens the link afresh at its next try.
  void NewAdapter(int n) {
    Port& port = ports_[static_cast<size_t>(n)];
    auto adapter = std::make_unique<VirtualUnit>();
    const std::filesystem::path link = port.link.toStdString();
    const std::filesystem::path next = link.string() + ".new";
    std::filesystem::remove(next);
    std::filesystem::create_symlink(adapter->port_path(), next);
    std::filesystem::rename(next, link);
    adapter->WithModel([](DeviceModel& model) { Empty(model); });
    port.adapter = std::move(adapter);
  }

  // Nobody on the line: every question is heard, none answered.
  static void Empty(DeviceModel& model) {
    model = DeviceModel{};
    kvx::sim::Faults faults;
    faults.line_speed = true;
    faults.silent_from_frame = 1;
    model.SetFaults(faults);
  }

  Fate DrawFate() {
    const int draw = std::uniform_int_distribution<int>(0, 99)(random_);
    if (draw < 40) return Fate::kGood;
    if (draw < 52) return Fate::kAlready;
    if (draw < 64) return Fate::kPowerCut;
    if (draw < 74) return Fate::kSilentAfter;
    if (draw < 84) return Fate::kOtherVersion;
    if (draw < 92) return Fate::kPortLostInUpdate;
    return Fate::kPortLostAfter;
  }

  LineFault DrawLineFault() {
    const int draw = std::uniform_int_distribution<int>(0, 3)(random_);
    if (draw == 1) return LineFault::kRandomPieces;
    if (draw == 2) return LineFault::kEcho;
    return LineFault::kNone;
  }

  // A unit cut off waits in its bootloader until a port that looks for one
  // takes it: one whose last unit was good, or one whose adapter was pulled
  // and plugged in again.
  std::optional<int> FromTheShelf(const Port& port) {
    if (shelf_.empty() || SteadyClock::now() < shelf_.front().second) return std::nullopt;
    if (port.last_result == QLatin1String("failed") && !port.new_adapter) return std::nullopt;
    const int unit = shelf_.front().first;
    shelf_.pop_front();
    return unit;
  }

  void PlugNext(int n) {
    Port& port = ports_[static_cast<size_t>(n)];
    Plug plug;
    plug.port = n;
    plug.line = DrawLineFault();
    if (const std::optional<int> unit = FromTheShelf(port)) {
      plug.unit = *unit;
      plug.fate = Fate::kInBootloader;
      plug.after_failed = port.last_result == QLatin1String("failed");
    } else {
      plug.unit = ++units_;
      plug.fate = DrawFate();
    }
    if (plug.fate == Fate::kPowerCut || plug.fate == Fate::kPortLostInUpdate) {
      plug.cut_at_data_frame = std::uniform_int_distribution<uint64_t>(2, kBlocks - 2)(random_);
    }
    const uint32_t pieces_seed = static_cast<uint32_t>(random_());
    port.adapter->WithModel([&plug, pieces_seed](DeviceModel& model) {
      model = DeviceModel{};
      kvx::sim::Faults faults;
      faults.line_speed = true;
      faults.echo = plug.line == LineFault::kEcho;
      if (plug.line == LineFault::kRandomPieces) {
        faults.split = kvx::sim::SplitMode::kRandom;
        faults.split_seed = pieces_seed;
      }
      faults.version_after_update = plug.fate == Fate::kOtherVersion ? kOtherVersion : kExpectedVersion;
      faults.silent_after_update = plug.fate == Fate::kSilentAfter;
      model.SetFaults(faults);
      model.state().firmware_version = plug.fate == Fate::kAlready ? kExpectedVersion : kOldVersion;
      if (plug.fate == Fate::kInBootloader) model.PowerOnInBootloader();
    });
    port.plug = plugs_.size();
    port.pulled = false;
    port.new_adapter = false;
    port.pull_at.reset();
    port.plugged_at = SteadyClock::now();
    plugs_.push_back(plug);
  }

  Record RecordOf(const DeviceModel& model) const {
    return {model.updates_completed(), model.image() == image_, model.data_frames_received(),
            model.state().firmware_version};
  }

  void Loop() {
    const qint64 end_ms = static_cast<qint64>(minutes_) * 60000;
    qint64 next_sample = 0;
    bool closing = false;
    bool signalled = false;
    while (!station_.waitForFinished(5)) {
      ReadLines();
      for (int n = 0; n < kPorts; ++n) Tend(n, closing);
      const qint64 now = clock_.elapsed();
      if (now >= next_sample) {
        TakeSample();
        next_sample += 60000;
      }
      if (now >= end_ms) closing = true;
      if (closing && !signalled && std::none_of(ports_.begin(), ports_.end(), [](const Port& p) { return p.plug; })) {
        TakeSample();
        ::kill(static_cast<pid_t>(station_.processId()), SIGINT);
        signalled = true;
      }
      // A station that does not end after its stop is a finding of its own.
      if (signalled && clock_.elapsed() > end_ms + 300000) {
        std::printf("the station did not end 5 minutes after its stop\n");
        station_.kill();
      }
    }
    ReadLines();
  }

  void ReadLines() {
    out_ += station_.readAllStandardOutput();
    for (qsizetype end = out_.indexOf('\n'); end >= 0; end = out_.indexOf('\n')) {
      const QByteArray line = out_.left(end);
      out_.remove(0, end + 1);
      const QJsonObject object = QJsonDocument::fromJson(line).object();
      if (object.contains("tally")) {
        tally_ = object;
      } else if (object.contains("result")) {
        Told(object);
      } else {
        odd_output_ << QString::fromUtf8(line);
      }
    }
    err_ += station_.readAllStandardError();
    for (qsizetype end = err_.indexOf('\n'); end >= 0; end = err_.indexOf('\n')) {
      const QJsonObject object = QJsonDocument::fromJson(err_.left(end)).object();
      err_.remove(0, end + 1);
      if (object.contains("progress")) {
        Shown(object);
      } else if (object.value("error").toString().startsWith(QLatin1String("port_"))) {
        ++troubles_;
      }
    }
  }

  // A failed unit stays in sight until the next is taken: its port never
  // goes back to waiting, not even when it was lost and opened again.
  void Shown(const QJsonObject& step) {
    const QString state = step.value("state").toString();
    for (size_t n = 0; n < ports_.size(); ++n) {
      Port& port = ports_[n];
      if (port.link != step.value("port").toString()) continue;
      if (state == QLatin1String("failed") && port.shown != state) ++failed_shown_;
      if (state == QLatin1String("waiting") && port.shown == QLatin1String("failed")) {
        state_findings_ << QStringLiteral("port %1 went from failed to waiting").arg(n + 1);
      }
      port.shown = state;
    }
  }

  // A unit's line on standard output: the unit on its port has been told.
  void Told(const QJsonObject& line) {
    ++told_;
    const QString name = line.value("port").toString();
    for (Port& port : ports_) {
      if (port.link != name) continue;
      port.last_result = line.value("result").toString();
      const size_t index = port.lines++;
      if (port.plug && !plugs_[*port.plug].line_on_port) plugs_[*port.plug].line_on_port = index;
      return;
    }
    odd_output_ << QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
  }

  void Tend(int n, bool closing) {
    Port& port = ports_[static_cast<size_t>(n)];
    const SteadyClock::time_point now = SteadyClock::now();
    if (!port.plug) {
      if (closing) return;
      // The next unit once the station has found the port empty.
      const bool noticed = !port.pulled || port.adapter->WithModel([](const DeviceModel& model) {
        return model.frames_received() >= kQuestionsOfRemoval;
      });
      if (noticed) PlugNext(n);
      return;
    }
    Plug& plug = plugs_[*port.plug];
    if (!plug.cut && plug.cut_at_data_frame > 0) Cut(port, plug);
    if (!plug.line_on_port && now - port.plugged_at > kLineWait) {
      Leave(n, plug);
      return;
    }
    if (!plug.line_on_port) return;
    // A unit cut off is off the line already.
    if (plug.cut) {
      Leave(n, plug);
      return;
    }
    // Left on the bench a while after its line: it is not taken again.
    if (!port.pull_at) port.pull_at = now + milliseconds(std::uniform_int_distribution<int>(0, 6000)(random_));
    if (now >= *port.pull_at) Leave(n, plug);
  }

  // The power cut or the adapter lost, at its data frame.
  void Cut(Port& port, Plug& plug) {
    port.adapter->WithModel([this, &plug](DeviceModel& model) {
      if (model.data_frames_received() < plug.cut_at_data_frame) return;
      plug.cut = true;
      plug.record = RecordOf(model);
      if (plug.fate == Fate::kPortLostInUpdate) {
        model.HangUp();
      } else {
        Empty(model);
      }
    });
    if (plug.cut && plug.fate == Fate::kPowerCut) shelf_.emplace_back(plug.unit, SteadyClock::now() + kShelfTime);
  }

  // The unit is pulled out, or its adapter; the port waits for the next.
  void Leave(int n, Plug& plug) {
    Port& port = ports_[static_cast<size_t>(n)];
    if (!plug.cut) port.adapter->WithModel([this, &plug](const DeviceModel& model) { plug.record = RecordOf(model); });
    port.plug.reset();
    const bool adapter_lost = plug.fate == Fate::kPortLostInUpdate || plug.fate == Fate::kPortLostAfter;
    if (adapter_lost) {
      if (!plug.cut) port.adapter->HangUp();
      NewAdapter(n);
      port.pulled = false;
      port.new_adapter = true;
      return;
    }
    port.adapter->WithModel([](DeviceModel& model) { Empty(model); });
    port.pulled = true;
  }

  void TakeSample() {
    Sample sample{clock_.elapsed(), ResidentKiB(), 0, 0};
    for (const QFileInfo& fd : QDir(Proc("fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
      const QString target = fd.symLinkTarget();
      // A port open holds its terminal and its lock file.
      if (target.startsWith(QLatin1String("/dev/pts/")) || QFileInfo(target).fileName().startsWith("LCK..")) {
        ++sample.ports;
      } else {
        ++sample.files;
      }
    }
    samples_.push_back(sample);
    std::printf(
        "%6.1f min: station %ld KiB resident, %d open files and %d for its ports; %d units plugged in, %d lines\n",
        static_cast<double>(sample.ms) / 60000.0, sample.kib, sample.files, sample.ports,
        static_cast<int>(plugs_.size()), told_);
    std::fflush(stdout);
  }

  QString Proc(const char* what) const { return QStringLiteral("/proc/%1/%2").arg(station_.processId()).arg(what); }

  long ResidentKiB() const {
    QFile status(Proc("status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
  }

  // What the unit's line must say, from what it went through.
  static Outcome Expected(const Plug& plug) {
    const QJsonValue old_version = Version(kOldVersion);
    const QJsonValue none(QJsonValue::Null);
    switch (plug.fate) {
      case Fate::kGood:
        return {"done", "", "done", old_version, Version(kExpectedVersion)};
      case Fate::kAlready:
        return {"already", "", "", Version(kExpectedVersion), Version(kExpectedVersion)};
      case Fate::kPowerCut:
        return {"failed", "no_answer", "no_answer", old_version, none};
      case Fate::kInBootloader:
        return {"done", "", "done", none, Version(kExpectedVersion)};
      case Fate::kSilentAfter:
        return {"failed", "not_back", "done", old_version, none};
      case Fate::kOtherVersion:
        return {"failed", "wrong_version", "done", old_version, Version(kOtherVersion)};
      case Fate::kPortLostInUpdate:
        return {"failed", "port_failed", "port_failed", old_version, none};
      case Fate::kPortLostAfter:
        return {"done", "", "done", old_version, Version(kExpectedVersion)};
    }
    return {};
  }

  // Whether the unit went through what its fate says: the bench's own check.
  static QStringList Went(const Plug& plug) {
    QStringList wrong;
    const bool updated = plug.fate == Fate::kGood || plug.fate == Fate::kInBootloader ||
                         plug.fate == Fate::kSilentAfter || plug.fate == Fate::kOtherVersion ||
                         plug.fate == Fate::kPortLostAfter;
    const uint64_t updates = updated ? 1 : 0;
    if (plug.record.updates != updates) {
      wrong << QStringLiteral("the unit was updated %1 times while plugged in, not %2")
                   .arg(plug.record.updates)
                   .arg(updates);
    }
    if (updated && plug.record.updates >= 1 && !plug.record.image_right) wrong << "the unit's image is not the file's";
    return wrong;
  }

  // What the unit's own record says it went through.
  static QString WentText(const Plug& plug) {
    return QStringLiteral("; the unit took %1 data frames, was updated %2 times, runs %3")
        .arg(plug.record.data_frames)
        .arg(plug.record.updates)
        .arg(Version(plug.record.version).toString());
  }

  QStringList Check(const Plug& plug, const QJsonObject& line) const {
    QStringList wrong = Went(plug);
    const Outcome expected = Expected(plug);
    const auto field = [&](const char* name, const QString& want) {
      const QString got = line.value(name).toString();
      if (got != want) wrong << QStringLiteral("%1 is \"%2\", not \"%3\"").arg(name, got, want);
    };
    field("result", expected.result);
    field("error", expected.error);
    field("update", expected.update);
    if (line.value("firmware_before") != expected.before) {
      wrong << QStringLiteral("firmware_before is %1, not %2")
                   .arg(line.value("firmware_before").toVariant().toString(), expected.before.toString("null"));
    }
    if (line.value("firmware_after") != expected.after) {
      wrong << QStringLiteral("firmware_after is %1, not %2")
                   .arg(line.value("firmware_after").toVariant().toString(), expected.after.toString("null"));
    }
    const bool good = expected.result == QLatin1String("done") || expected.result == QLatin1String("already");
    if (line.value("verified").toBool() != good) wrong << QStringLiteral("verified is not %1").arg(good);
    return wrong;
  }

  std::map<QString, std::vector<QJsonObject>> ReportByPort() const {
    std::map<QString, std::vector<QJsonObject>> by_port;
    QFile report(report_);
    if (!report.open(QIODevice::ReadOnly)) return by_port;
    for (const QByteArray& line : report.readAll().split('\n')) {
      if (line.isEmpty()) continue;
      const QJsonObject object = QJsonDocument::fromJson(line).object();
      by_port[object.value("port").toString()].push_back(object);
    }
    return by_port;
  }

  int Conclude() {
    const double hours = static_cast<double>(clock_.elapsed()) / 3600000.0;
    std::map<QString, std::vector<QJsonObject>> report = ReportByPort();
    int lines = 0;
    int true_lines = 0;
    QStringList findings;
    std::map<int, int> by_fate;
    for (int n = 0; n < kPorts; ++n) {
      const QString& link = ports_[static_cast<size_t>(n)].link;
      const std::vector<QJsonObject>& on_port = report[link];
      std::vector<bool> checked(on_port.size());
      for (const Plug& plug : plugs_) {
        if (plug.port != n) continue;
        ++by_fate[static_cast<int>(plug.fate)];
        if (!plug.line_on_port || *plug.line_on_port >= on_port.size()) {
          findings << Describe(plug) + ": no line" + WentText(plug);
          continue;
        }
        checked[*plug.line_on_port] = true;
        const QJsonObject& line = on_port[*plug.line_on_port];
        ++lines;
        const QStringList wrong = Check(plug, line);
        if (wrong.isEmpty()) {
          ++true_lines;
        } else {
          findings << Describe(plug) + ": " + wrong.join("; ") + WentText(plug) +
                          "\n      line: " + QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
        }
      }
      for (size_t k = 0; k < on_port.size(); ++k) {
        if (checked[k]) continue;
        ++lines;
        findings << QStringLiteral("port %1: a line for no unit plugged in: ").arg(n + 1) +
                        QString::fromUtf8(QJsonDocument(on_port[k]).toJson(QJsonDocument::Compact));
      }
    }
    for (const QString& line : odd_output_) findings << "standard output: " + line;
    findings << state_findings_;
    if (told_ != lines)
      findings << QStringLiteral("%1 lines on standard output, %2 in the report").arg(told_).arg(lines);

    const int taken = static_cast<int>(plugs_.size());
    std::printf("\nstation ended with exit code %d after %.1f min\n", station_.exitCode(),
                static_cast<double>(clock_.elapsed()) / 60000.0);
    std::printf("units plugged in: %d (%d distinct units), %.0f units per hour\n", taken, units_,
                static_cast<double>(taken) / hours);
    for (const auto& [fate, count] : by_fate) std::printf("  %-36s %d\n", FateName(static_cast<Fate>(fate)), count);
    std::printf("units cut off still waiting in their bootloader at the end: %zu\n", shelf_.size());
    std::printf("report lines checked: %d, true: %d, false or missing: %d\n", lines, true_lines,
                static_cast<int>(findings.size()));
    std::printf("ports told as lost or unopened: %d; failed states shown: %d\n", troubles_, failed_shown_);
    const QJsonObject tally = tally_;
    std::printf("tally: %s\n", QJsonDocument(tally).toJson(QJsonDocument::Compact).constData());
    for (const QString& finding : findings) std::printf("  FALSE: %s\n", finding.toUtf8().constData());

    bool grew = false;
    if (samples_.size() >= 2) {
      const Sample& first = samples_.front();
      const Sample& settled = samples_.size() > 2 ? samples_[1] : samples_.front();
      const Sample& last = samples_.back();
      std::printf(
          "station's memory: %ld KiB at the start, %ld KiB after a minute, %ld KiB at the end "
          "(allowed: %ld KiB above the minute's)\n",
          first.kib, settled.kib, last.kib, kResidentGrowthKiB);
      std::printf(
          "station's open files besides its ports: %d at the start, %d after a minute, %d at the end "
          "(allowed: %d more); for its %d ports at the end: %d (at most 2 each)\n",
          first.files, settled.files, last.files, kFileGrowth, kPorts, last.ports);
      grew = last.kib > settled.kib + kResidentGrowthKiB || last.files > settled.files + kFileGrowth ||
             last.ports > 2 * kPorts;
      if (grew) std::printf("  GREW\n");
    }
    const bool tally_true = tally.value("done").toInt() + tally.value("failed").toInt() +
                                tally.value("already").toInt() + tally.value("interrupted").toInt() ==
                            lines;
    if (!tally_true) std::printf("  the tally does not count the lines\n");
    // 1 when a unit failed, as every station run with a failed unit ends.
    const int exit_code = tally.value("failed").toInt() > 0 ? 1 : 0;
    const bool ended_right = station_.exitStatus() == QProcess::NormalExit && station_.exitCode() == exit_code;
    if (!ended_right) std::printf("  the station's exit code is not %d\n", exit_code);
    return findings.isEmpty() && !grew && tally_true && ended_right ? 0 : 1;
  }

  const int minutes_;
  const uint32_t seed_;
  std::mt19937 random_;
  QTemporaryDir dir_;
  QString file_;
  QString report_;
  kvx::Bytes image_;
  QProcess station_;
  QElapsedTimer clock_;
  std::vector<Port> ports_;
  std::vector<Plug> plugs_;
  std::deque<std::pair<int, SteadyClock::time_point>> shelf_;
  int units_ = 0;
  int told_ = 0;
  int troubles_ = 0;
  int failed_shown_ = 0;
  QByteArray out_;
  QByteArray err_;
  QJsonObject tally_;
  QStringList odd_output_;
  QStringList state_findings_;
  std::vector<Sample> samples_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int minutes = argc > 1 ? std::atoi(argv[1]) : 2;
  const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10))
                                 : static_cast<uint32_t>(std::random_device{}());
  return Soak(minutes, seed).Run();
}
