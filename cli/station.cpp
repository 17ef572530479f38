#include "cli/station.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "cli/cli_run.h"
#include "cli/flash.h"
#include "cli/flash_report.h"
#include "cli/output.h"
#include "cli/station_port.h"
#include "cli/stop_request.h"
#include "session/port_labels.h"
#include "session/unit_texts.h"

namespace kvx {
namespace {

QString UpdatingText(const StationPort& port) {
  if (!port.seconds_left()) return QCoreApplication::translate("kvxctl", "updating %1%").arg(port.percent());
  return QCoreApplication::translate("kvxctl", "updating %1%, %2 s left")
      .arg(port.percent())
      .arg(static_cast<int>(std::ceil(*port.seconds_left())));
}

QString StateText(const StationPort& port) {
  switch (port.state()) {
    case StationState::kOpening:
      return QCoreApplication::translate("kvxctl", "opening");
    case StationState::kClosed:
      return QCoreApplication::translate("kvxctl", "port closed, trying again");
    case StationState::kWaiting:
      return QCoreApplication::translate("kvxctl", "waiting");
    case StationState::kUpdating:
      return UpdatingText(port);
    case StationState::kVerifying:
      return QCoreApplication::translate("kvxctl", "verifying");
    case StationState::kDone:
      return QCoreApplication::translate("kvxctl", "done, remove the unit");
    case StationState::kAlready:
      return QCoreApplication::translate("kvxctl", "already on %1, remove the unit")
          .arg(FirmwareVersionText(port.last()->firmware_after.value_or(0)));
    case StationState::kFailed:
      return QCoreApplication::translate("kvxctl", "failed, remove the unit: %1")
          .arg(port.last()->message(port.port()));
    case StationState::kStopped:
      return QCoreApplication::translate("kvxctl", "stopped");
  }
  return {};
}

const char* StateCode(StationState state) {
  switch (state) {
    case StationState::kOpening:
      return "opening";
    case StationState::kClosed:
      return "closed";
    case StationState::kWaiting:
      return "waiting";
    case StationState::kUpdating:
      return "updating";
    case StationState::kVerifying:
      return "verifying";
    case StationState::kDone:
      return "done";
    case StationState::kAlready:
      return "already";
    case StationState::kFailed:
      return "failed";
    case StationState::kStopped:
      return "stopped";
  }
  return "";
}

// A port's progress line under --json: its state, how far its update is,
// and for a failed unit why.
QJsonObject StateStep(const StationPort& port) {
  QJsonObject step{{"progress", "station"}, {"port", port.port()}, {"state", StateCode(port.state())}};
  if (port.state() == StationState::kUpdating) {
    step.insert("percent", port.percent());
    if (port.seconds_left()) step.insert("seconds_left", std::round(*port.seconds_left() * 10) / 10);
  }
  if (port.state() == StationState::kFailed) {
    step.insert("error", port.last()->error());
    step.insert("message", port.last()->message(port.port()));
  }
  return step;
}

// "2 done, 1 failed", and the already and interrupted ones when there are.
QString Counts(int done, int failed, int already, int interrupted) {
  QString counts = QCoreApplication::translate("kvxctl", "%1 done, %2 failed").arg(done).arg(failed);
  if (already > 0) counts += QCoreApplication::translate("kvxctl", ", %1 already").arg(already);
  if (interrupted > 0) counts += QCoreApplication::translate("kvxctl", ", %1 interrupted").arg(interrupted);
  return counts;
}

class StationRun : public StationHost {
 public:
  StationRun(CliRun& run, Output& out, std::unique_ptr<FlashReport> report, int count, const Timings& timings)
      : run_(run), out_(out), report_(std::move(report)), count_(count), timings_(timings), stop_(timings.stop_look) {
    QObject::connect(&stop_, &StopRequest::Requested, &stop_, [this] {
      // Told at once: the updates running may take a while yet.
      if (!stopping_ && AnyUpdating()) {
        out_.Notice("stopping", QCoreApplication::translate(
                                    "kvxctl", "stopping after the updates running; Ctrl+C again to break off"));
      }
      StopAll();
    });
    QObject::connect(&stop_, &StopRequest::BrokenOff, &stop_, [this] { BreakOffAll(); });
  }

  void StartAll(const UnitOptions& unit, const QStringList& ports, const Bytes& file, const VerifyOptions& verify) {
    address_ = unit.address;
    labels_ = ShortPortLabels(ports);
    for (const QString& name : ports) {
      UnitOptions options = unit;
      options.port = name;
      // One trace for every port: each line tells its port.
      if (ports.size() > 1) options.trace_label = name;
      ports_.push_back(std::make_unique<StationPort>(*this, options, file, verify));
      told_.emplace_back();
    }
    // Each port is shown once it has been tried: none is called closed
    // before it is.
    for (const auto& port : ports_) port->Begin();
    starting_ = false;
    Changed();
  }

  bool TakesUnits() const override { return !stopping_ && (count_ == 0 || taken_ < count_); }

  void Taken() override { ++taken_; }

  void UnitOver(const StationPort& port, const UnitFlashEnd& end) override {
    if (end.failure) out_.Failure(*end.failure);
    if (end.check_failure) out_.Failure(*end.check_failure);
    const FlashRecord record = FlashRecordOf(port.port(), address_, end, true);
    TellFlashResult(out_, record);
    if (report_ && !report_->Append(record)) {
      report_failed_ = true;
      out_.Failure(CliFailure(kExitUsage, error_code::kReportFile,
                              QCoreApplication::translate("kvxctl", "the report %1 cannot be written: %2")
                                  .arg(report_->path(), report_->ErrorText())));
    }
    // The last unit's removal is not waited for.
    if (stopping_ || (count_ > 0 && taken_ >= count_)) {
      StopAll();
      return;
    }
    Changed();
  }

  // A port that stops by itself (its look for a unit in the bootloader found
  // nobody) may be the last one the station waits for.
  void Changed() override {
    if (starting_ || finished_) return;
    Show();
    if (stopping_) FinishWhenIdle();
  }

  void PortTrouble(const StationPort& port, const CliFailure& failure) override {
    QStringList hint = failure.hint();
    hint << QCoreApplication::translate("kvxctl", "the station tries it again every %1 s")
                .arg(static_cast<double>(timings_.station_reopen_wait.count()) / 1000.0);
    const QByteArray error = failure.error().toLatin1();
    out_.Failure(CliFailure(failure.code(), error.constData(), failure.message(), port.port(), hint));
  }

 private:
  void Show() {
    if (!out_.progress()) return;
    if (out_.progress_replaces_line()) {
      ShowStatus();
      return;
    }
    // Elsewhere a line for each change of a port's state, and per tenth of
    // its update.
    for (size_t n = 0; n < ports_.size(); ++n) {
      const StationPort& port = *ports_[n];
      const QJsonObject step = StateStep(port);
      QString said = step.value("state").toString() + step.value("error").toString();
      if (port.state() == StationState::kUpdating) said += QString::number(port.percent() / 10);
      if (said == told_[n]) continue;
      told_[n] = said;
      out_.ProgressLine(port.port() + ": " + StateText(port), step);
    }
  }

  // On a terminal every port's state on one line when it fits, else a line
  // each; either way cut to the terminal's width, never wrapped.
  void ShowStatus() {
    QStringList each;
    for (size_t n = 0; n < ports_.size(); ++n)
      each << labels_[static_cast<qsizetype>(n)] + ": " + StateText(*ports_[n]);
    const QString line = each.join(QStringLiteral(" | "));
    if (each.size() == 1 || line.size() <= out_.ProgressWidth()) {
      out_.Progress(line, {});
    } else {
      out_.ProgressLines(each);
    }
  }

  bool AnyUpdating() const {
    return std::any_of(ports_.begin(), ports_.end(), [](const auto& port) { return port->Updating(); });
  }

  void StopAll() {
    if (!stopping_) {
      stopping_ = true;
      stopping_ports_ = true;
      for (const auto& port : ports_) port->Stop();
      stopping_ports_ = false;
    }
    FinishWhenIdle();
  }

  void BreakOffAll() {
    broken_off_ = true;
    stopping_ = true;
    stopping_ports_ = true;
    for (const auto& port : ports_) port->BreakOff();
    stopping_ports_ = false;
    FinishWhenIdle();
  }

  void FinishWhenIdle() {
    if (finished_ || stopping_ports_ || AnyUpdating()) return;
    finished_ = true;
    // The last status stays on its own line, above the tally.
    Show();
    Tally();
  }

  void Tally() {
    out_.EndProgress();
    int done = 0;
    int failed = 0;
    int already = 0;
    int interrupted = 0;
    QJsonArray by_port;
    for (const auto& port : ports_) {
      done += port->done();
      failed += port->failed();
      already += port->already();
      interrupted += port->interrupted();
      by_port.append(QJsonObject{{"port", port->port()},
                                 {"done", port->done()},
                                 {"failed", port->failed()},
                                 {"already", port->already()},
                                 {"interrupted", port->interrupted()}});
    }
    out_.Result(QCoreApplication::translate("kvxctl", "station: %1").arg(Counts(done, failed, already, interrupted)),
                QJsonObject{{"tally", "station"},
                            {"done", done},
                            {"failed", failed},
                            {"already", already},
                            {"interrupted", interrupted},
                            {"ports", by_port}});
    if (!out_.json()) {
      for (const auto& port : ports_) {
        out_.Result(port->port() + ": " + Counts(port->done(), port->failed(), port->already(), port->interrupted()),
                    {});
      }
    }
    ExitCode code = failed > 0 ? kExitRefused : kExitDone;
    if (report_failed_) code = kExitUsage;
    if (broken_off_) code = kExitBrokenOff;
    run_.EndWith(code);
  }

  CliRun& run_;
  Output& out_;
  std::unique_ptr<FlashReport> report_;
  const int count_;
  const Timings timings_;
  StopRequest stop_;
  int address_ = 0;
  QStringList labels_;  // the ports' short names, for the status line
  std::vector<std::unique_ptr<StationPort>> ports_;
  std::vector<QString> told_;  // per port, what its last progress line said
  int taken_ = 0;
  bool starting_ = true;
  bool stopping_ = false;
  bool stopping_ports_ = false;  // each is told in turn: the tally waits for the last
  bool broken_off_ = false;
  bool finished_ = false;
  bool report_failed_ = false;
};

}  // namespace

void Station(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path,
             const StationOptions& options, Output& out) {
  const Bytes file = ReadCheckedFirmware(path);
  std::unique_ptr<FlashReport> report;
  if (!options.report_path.isEmpty()) report = std::make_unique<FlashReport>(options.report_path, path, file);
  auto station = std::make_shared<StationRun>(run, out, std::move(report), options.count, unit.timings);
  run.Keep(station);
  station->StartAll(unit, ports, file, options.verify);
}

}  // namespace kvx
