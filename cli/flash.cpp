#include "cli/flash.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QObject>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/output.h"
#include "cli/stop_request.h"
#include "locale/unit_texts.h"
#include "session/firmware_updater.h"
#include "station/failure_of.h"
#include "station/flash_report.h"
#include "station/unit_flash.h"
#include "station/unit_link.h"

namespace kvx {

// Only 1 takes the singular; none at all reads "0 resends".
QString ResendsText(unsigned resends) {
  return resends == 1 ? QCoreApplication::translate("kvxctl", "1 resend")
                      : QCoreApplication::translate("kvxctl", "%1 resends").arg(resends);
}

// The bar keeps within 80 columns in either language, whatever the figures
// (513 blocks, hours left, thousands of resends): what matters most comes
// first, and what is not known yet is left out.
QString FlashBar(const UpdateProgress& p) {
  constexpr int kWidth = 20;
  const auto blocks = static_cast<int>(p.blocks);
  const auto block = static_cast<int>(p.blocks_acknowledged);
  const int filled = blocks > 0 ? block * kWidth / blocks : 0;
  QStringList parts{QCoreApplication::translate("kvxctl", "%1/%2 blocks").arg(block).arg(blocks)};
  if (p.seconds_left) {
    parts << QCoreApplication::translate("kvxctl", "%1 s left").arg(static_cast<int>(std::ceil(*p.seconds_left)));
  }
  parts << (p.resends == 1 ? QCoreApplication::translate("kvxctl", "1 resend", "progress bar")
                           : QCoreApplication::translate("kvxctl", "%1 resends", "progress bar").arg(p.resends));
  if (p.bytes_per_second) {
    parts << QCoreApplication::translate("kvxctl", "%1 B/s").arg(static_cast<int>(*p.bytes_per_second));
  }
  return QStringLiteral("[%1%2] ").arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.'))) +
         parts.join(QStringLiteral(", "));
}

namespace {

// One unit's update: its link, its update, and how it ended.
struct UnitUpdate {
  QString port;
  // Declared before flash, which works on this link: members are destroyed in reverse order, so
  // flash goes first.
  std::unique_ptr<UnitLink> link;
  std::unique_ptr<UnitFlash> flash;
  // Filled by End; until then it holds its defaults.
  UnitFlashEnd end;
  bool over = false;
  UpdateProgress shown;  // the last progress told
};

// Whole seconds left, as a JSON step tells the countdown of the last pauses.
std::optional<double> WholeSecondsLeft(const UpdateProgress& p) {
  // No estimate stays apart from an estimate of 0, so the first estimate counts as a change.
  // Otherwise the seconds are rounded up: 2.9 and 2.1 both give 3 and cause no new step.
  if (!p.seconds_left) return std::nullopt;
  return std::ceil(*p.seconds_left);
}

// Every unit's update of one run; the run ends when the last is over. The
// first Ctrl+C (or SIGTERM) lets the updates end; the second breaks them off.
class FlashRun {
 public:
  FlashRun(CliRun& run, Output& out, bool several, std::unique_ptr<FlashReport> report, const VerifyOptions& verify,
           const Timings& timings)
      : run_(run), out_(out), several_(several), report_(std::move(report)), verify_(verify), stop_(timings.stop_look) {
    // Only tells the user; the updates are left to run to their end. After the summary there is
    // nothing to wait for, so the notice is left out.
    QObject::connect(&stop_, &StopRequest::Requested, &stop_, [this] {
      if (summarised_) return;
      out_.Notice("stopping", QCoreApplication::translate(
                                  "kvxctl", "stopping after the updates running; Ctrl+C again to break off"));
    });
    QObject::connect(&stop_, &StopRequest::BrokenOff, &stop_, [this] {
      for (const auto& u : updates_) {
        // An entry whose port did not open has no flash, and one that is over has nothing to break
        // off.
        if (u->flash && !u->over) u->flash->BreakOff();
      }
    });
  }

  void StartAll(const UnitOptions& unit, const QStringList& ports, const Bytes& file) {
    address_ = unit.address;
    // All entries are made before the first update starts, so the check for the last one sees
    // every unit. The handlers keep references to the entries, which stay valid as the vector
    // grows because it holds pointers.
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
    // Ports that fail to open are over within the loop above, while the summary is held back. If
    // that was so for each of them, no later signal would bring the summary, hence the call here.
    starting_ = false;
    SummariseWhenOver();
  }

 private:
  void Start(UnitUpdate& u, const UnitOptions& unit, const Bytes& file) {
    if (const std::optional<StationFailure> failure =
            FailureFrom(u.port, [&] { u.link = std::make_unique<UnitLink>(unit); })) {
      End(u, failure);
      return;
    }
    u.flash = std::make_unique<UnitFlash>(*u.link, file, verify_);
    QObject::connect(u.flash.get(), &UnitFlash::Progressed, u.link.get(),
                     [this, &u](const UpdateProgress& progress) { Show(u, progress); });
    QObject::connect(u.flash.get(), &UnitFlash::Over, u.link.get(), [this, &u] { End(u, std::nullopt); });
    u.flash->Start();
  }

  void Show(UnitUpdate& u, const UpdateProgress& p) {
    // Worked out before the new progress replaces the old one, as both are needed to tell what
    // changed.
    const bool moved = p.blocks_acknowledged != u.shown.blocks_acknowledged || p.resends != u.shown.resends;
    const UpdateProgress before = u.shown;
    u.shown = p;
    const QJsonObject step = FlashStep(u.port, p);
    // The bar counts down through the last pauses too; a JSON step each
    // second of them.
    if (!several_ && out_.progress_replaces_line()) {
      // The finished texts are compared, so the line is redrawn when something visible in it
      // changes.
      if (moved || FlashBar(p) != FlashBar(before)) out_.Progress(FlashBar(p), step);
      return;
    }
    if (out_.json()) {
      if (moved || WholeSecondsLeft(p) != WholeSecondsLeft(before)) out_.Progress(FlashBar(p), step);
      return;
    }
    if (!moved) return;
    // A line per tenth, so that units side by side, or a log, stay readable.
    const auto tenth = [](const UpdateProgress& q) {
      // 39 of 200 blocks give 1 and 40 give 2, so the line comes at block 40. The 1 stands in for
      // a block count of 0, by which nothing can be divided.
      return q.blocks_acknowledged * 10 / std::max<size_t>(q.blocks, 1);
    };
    if (tenth(p) != tenth(before) || p.resends != before.resends) out_.ProgressLine(u.port + ": " + FlashBar(p), step);
  }

  // A unit whose port would not open has no update of its own.
  void End(UnitUpdate& u, const std::optional<StationFailure>& failure) {
    if (u.over) return;
    u.over = true;
    if (u.flash) u.end = u.flash->end();
    if (failure) u.end.failure = failure;
    Record(u);
    SummariseWhenOver();
  }

  // Each unit's line as soon as it is over: an end later in the run cannot
  // take it with it.
  void Record(const UnitUpdate& u) {
    if (!report_) return;
    if (report_->Append(FlashRecordOf(u.port, address_, u.end, verify_.verify))) return;
    // Remembered for the exit code only: the updates go on, and the next unit's line is tried
    // again.
    report_failed_ = true;
    out_.Failure(CliFailure(kExitUsage, error_code::kReportFile,
                            QCoreApplication::translate("kvxctl", "the report %1 cannot be written: %2")
                                .arg(report_->path(), report_->ErrorText())));
  }

  void SummariseWhenOver() {
    // Runs the summary once, and not while units are still being started.
    if (starting_ || summarised_) return;
    if (!std::all_of(updates_.begin(), updates_.end(), [](const auto& each) { return each->over; })) return;
    summarised_ = true;
    Summarise();
  }

  void Summarise() {
    out_.EndProgress();
    ExitCode worst = report_failed_ ? kExitUsage : kExitDone;
    for (const auto& u : updates_) {
      worst = std::max(worst, ExitCodeOf(u->end.exit()));
      if (u->end.failure) out_.Failure(CliFailureOf(*u->end.failure));
      if (u->end.check_failure) out_.Failure(CliFailureOf(*u->end.check_failure));
      TellFlashResult(out_, FlashRecordOf(u->port, address_, u->end, verify_.verify));
    }
    run_.EndWith(worst);
  }

  CliRun& run_;
  Output& out_;
  const bool several_;
  std::unique_ptr<FlashReport> report_;
  const VerifyOptions verify_;
  StopRequest stop_;
  int address_ = 0;
  std::vector<std::unique_ptr<UnitUpdate>> updates_;
  // Set until StartAll has been through all ports; holds the summary back.
  bool starting_ = true;
  bool summarised_ = false;
  bool report_failed_ = false;
};

}  // namespace

// An unknown speed or time is told as 0, so a reader cannot tell it from a true 0. The counts are
// cast to int because QJsonValue has no constructor for their unsigned types.
QJsonObject FlashStep(const QString& port, const UpdateProgress& p) {
  return {{"progress", "flash"},
          {"port", port},
          {"block", static_cast<int>(p.blocks_acknowledged)},
          {"blocks", static_cast<int>(p.blocks)},
          {"bytes_per_second", p.bytes_per_second.value_or(0)},
          {"seconds_left", p.seconds_left.value_or(0)},
          {"resends", static_cast<int>(p.resends)}};
}

void TellFlashResult(Output& out, const FlashRecord& record, const QString& why) {
  // The failure's message stands on its row; its hint went to standard
  // error, a line each naming the port.
  QString told = why.isEmpty() ? record.message : why;
  if (record.result == QLatin1String("done")) told = QStringLiteral("ok");
  if (record.result == QLatin1String("already")) told = QCoreApplication::translate("kvxctl", "already up to date");
  QString text = QStringLiteral("%1\t%2\t%3 s\t%4")
                     .arg(record.port, told)
                     .arg(record.seconds, 0, 'f', 1)
                     .arg(ResendsText(record.resends));
  if (record.verified) {
    const QString after =
        record.firmware_after
            ? QCoreApplication::translate("kvxctl", "firmware %1").arg(FirmwareVersionText(*record.firmware_after))
            : QCoreApplication::translate("kvxctl", "firmware unknown");
    text += QLatin1Char('\t') + after + QStringLiteral(", ") +
            (*record.verified ? QCoreApplication::translate("kvxctl", "verified")
                              : QCoreApplication::translate("kvxctl", "not verified"));
  }
  out.Result(text, FlashRecordFields(record));
}

void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path,
           const FlashOptions& options, Output& out) {
  // Read once, before a link is made, and used for every port.
  const Bytes file = ReadCheckedFirmware(path);
  std::unique_ptr<FlashReport> report;
  if (!options.report_path.isEmpty()) report = std::make_unique<FlashReport>(options.report_path, path, file);
  auto flash = std::make_shared<FlashRun>(run, out, ports.size() > 1, std::move(report), options.verify, unit.timings);
  // Kept before the start: the run can end within StartAll, when no port opens.
  run.Keep(flash);
  flash->StartAll(unit, ports, file);
}

}  // namespace kvx
