#include "cli/flash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "bootloader/firmware_file.h"
#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/flash_report.h"
#include "cli/output.h"
#include "cli/unit_link.h"
#include "session/firmware_file_reader.h"
#include "session/firmware_updater.h"

namespace kvx {
namespace {

QString ProblemText(FirmwareProblem problem) {
  switch (problem) {
    case FirmwareProblem::kBadSize:
      return QCoreApplication::translate("kvxctl", "the file's size is wrong");
    case FirmwareProblem::kBadFormat:
      return QCoreApplication::translate("kvxctl", "the file's format is wrong");
    case FirmwareProblem::kBadCheckByte:
      return QCoreApplication::translate("kvxctl", "the file's CRC is wrong");
    case FirmwareProblem::kNone:
      break;
  }
  return QCoreApplication::translate("kvxctl", "not a firmware file");
}

QString Bar(const UpdateProgress& p) {
  constexpr int kWidth = 30;
  const auto blocks = static_cast<int>(p.blocks);
  const auto block = static_cast<int>(p.blocks_acknowledged);
  const int filled = blocks > 0 ? block * kWidth / blocks : 0;
  return QCoreApplication::translate("kvxctl", "[%1%2] %3/%4 blocks, %5 B/s, %6 s left, %7 resends")
      .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
      .arg(block)
      .arg(blocks)
      .arg(static_cast<int>(p.bytes_per_second.value_or(0)))
      .arg(p.seconds_left.value_or(0), 0, 'f', 1)
      .arg(p.resends);
}

double Milliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

// One unit's update: its link, its updater, and how it ended.
struct UnitUpdate {
  QString port;
  std::unique_ptr<UnitLink> link;
  std::unique_ptr<FirmwareUpdater> updater;
  std::optional<CliFailure> failure;  // none when done
  double seconds = 0;
  bool over = false;
  QElapsedTimer clock;
  UpdateProgress shown;  // the last progress told

  ExitCode code() const { return failure ? failure->code() : kExitDone; }
  QString result() const { return failure ? failure->error() : QStringLiteral("done"); }
};

// Every unit's update of one run; the run ends when the last is over.
class FlashRun {
 public:
  FlashRun(CliRun& run, Output& out, bool several, std::unique_ptr<FlashReport> report)
      : run_(run), out_(out), several_(several), report_(std::move(report)) {}

  void StartAll(const UnitOptions& unit, const QStringList& ports, const Bytes& file) {
    address_ = unit.address;
    for (const QString& port : ports) {
      updates_.push_back(std::make_unique<UnitUpdate>());
      updates_.back()->port = port;
    }
    for (const auto& update : updates_) {
      UnitOptions options = unit;
      options.port = update->port;
      // One trace for every unit: each line tells its port.
      if (ports.size() > 1) options.trace_label = update->port;
      Start(*update, options, file);
    }
    starting_ = false;
    SummariseWhenOver();
  }

 private:
  void Start(UnitUpdate& u, const UnitOptions& unit, const Bytes& file) {
    u.clock.start();
    try {
      u.link = std::make_unique<UnitLink>(unit);
      u.updater = std::make_unique<FirmwareUpdater>(u.link->session(), *u.link);
      QObject::connect(u.link.get(), &UnitLink::Failed, u.link.get(),
                       [this, &u](const CliFailure& failure) { End(u, failure); });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Progressed, u.link.get(),
                       [this, &u](const UpdateProgress& progress) { Show(u, progress); });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Finished, u.link.get(), [this, &u](UpdateEnd end) {
        if (end != UpdateEnd::kNoAnswer) return;
        End(u, CliFailure(kExitNoAnswer, error_code::kNoAnswer,
                          u.port + ": " +
                              QCoreApplication::translate("kvxctl", "no answer from the unit, the update failed")));
      });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Released, u.link.get(), [this, &u] { End(u, std::nullopt); });
      u.updater->Start(file);
    } catch (const CliFailure& e) {
      End(u, e);
    } catch (const std::exception& e) {
      End(u, PortFailure(u.port, QString::fromUtf8(e.what())));
    }
  }

  void Show(UnitUpdate& u, const UpdateProgress& p) {
    const bool moved = p.blocks_acknowledged != u.shown.blocks_acknowledged || p.resends != u.shown.resends;
    const UpdateProgress before = u.shown;
    u.shown = p;
    if (!moved) return;
    const QJsonObject step{{"progress", "flash"},
                           {"port", u.port},
                           {"block", static_cast<int>(p.blocks_acknowledged)},
                           {"blocks", static_cast<int>(p.blocks)},
                           {"bytes_per_second", p.bytes_per_second.value_or(0)},
                           {"seconds_left", p.seconds_left.value_or(0)},
                           {"resends", static_cast<int>(p.resends)}};
    if (out_.json() || (!several_ && out_.progress_replaces_line())) {
      out_.Progress(Bar(p), step);
      return;
    }
    // A line per tenth, so that units side by side, or a log, stay readable.
    const auto tenth = [](const UpdateProgress& q) {
      return q.blocks_acknowledged * 10 / std::max<size_t>(q.blocks, 1);
    };
    if (tenth(p) != tenth(before) || p.resends != before.resends) out_.ProgressLine(u.port + ": " + Bar(p), step);
  }

  void End(UnitUpdate& u, const std::optional<CliFailure>& failure) {
    if (u.over) return;
    u.over = true;
    u.failure = failure;
    u.seconds = static_cast<double>(u.clock.elapsed()) / 1000.0;
    Record(u);
    SummariseWhenOver();
  }

  // Each unit's line as soon as it is over: an end later in the run cannot
  // take it with it.
  void Record(const UnitUpdate& u) {
    if (!report_) return;
    FlashRecord record;
    record.port = u.port;
    record.address = address_;
    record.result = u.result();
    record.exit_code = u.code();
    if (u.failure) record.message = u.failure->message();
    record.seconds = u.seconds;
    record.resends = u.shown.resends;
    if (report_->Append(record)) return;
    report_failed_ = true;
    out_.Failure(CliFailure(kExitUsage, error_code::kReportFile,
                            QCoreApplication::translate("kvxctl", "the report %1 cannot be written: %2")
                                .arg(report_->path(), report_->ErrorText())));
  }

  void SummariseWhenOver() {
    if (starting_ || summarised_) return;
    if (!std::all_of(updates_.begin(), updates_.end(), [](const auto& each) { return each->over; })) return;
    summarised_ = true;
    Summarise();
  }

  void Summarise() {
    out_.EndProgress();
    ExitCode worst = report_failed_ ? kExitUsage : kExitDone;
    for (const auto& u : updates_) {
      worst = std::max(worst, u->code());
      if (u->failure) out_.Failure(*u->failure);
      // The failure's message stands on its row; its hint went to standard
      // error, a line each naming the port.
      const QString told = u->failure ? u->failure->message() : QStringLiteral("ok");
      QJsonObject row{{"port", u->port},
                      {"address", address_},
                      {"result", u->result()},
                      {"exit_code", u->code()},
                      {"seconds", Milliseconds(u->seconds)},
                      {"resends", static_cast<int>(u->shown.resends)}};
      if (u->failure) row.insert("message", u->failure->message());
      out_.Result(QStringLiteral("%1\t%2\t%3 s").arg(u->port, told).arg(u->seconds, 0, 'f', 1), row);
    }
    run_.EndWith(worst);
  }

  CliRun& run_;
  Output& out_;
  const bool several_;
  std::unique_ptr<FlashReport> report_;
  int address_ = 0;
  std::vector<std::unique_ptr<UnitUpdate>> updates_;
  bool starting_ = true;
  bool summarised_ = false;
  bool report_failed_ = false;
};

}  // namespace

Bytes ReadCheckedFirmware(const QString& path) {
  FirmwareFileRead file;
  try {
    file = ReadFirmwareFile(path);
  } catch (const FirmwareFileError& e) {
    throw CliFailure(kExitUsage, error_code::kBadFile, path + ": " + QString::fromUtf8(e.what()));
  }
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  if (!check.problems.empty()) {
    throw CliFailure(kExitUsage, error_code::kBadFile, path + ": " + ProblemText(check.problems.front()));
  }
  return file.bytes;
}

void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path,
           const QString& report_path, Output& out) {
  const Bytes file = ReadCheckedFirmware(path);
  std::unique_ptr<FlashReport> report;
  if (!report_path.isEmpty()) report = std::make_unique<FlashReport>(report_path, path, file);
  auto flash = std::make_shared<FlashRun>(run, out, ports.size() > 1, std::move(report));
  run.Keep(flash);
  flash->StartAll(unit, ports, file);
}

}  // namespace kvx
