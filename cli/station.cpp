#include "cli/station.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <memory>
#include <vector>

#include "cli/cli_run.h"
#include "cli/flash.h"
#include "cli/flash_report.h"
#include "cli/output.h"
#include "cli/station_port.h"
#include "cli/stop_request.h"

namespace kvx {
namespace {

QString StateText(const StationPort& port) {
  switch (port.state()) {
    case StationState::kClosed:
      return QCoreApplication::translate("kvxctl", "port closed, trying again");
    case StationState::kWaiting:
      return QCoreApplication::translate("kvxctl", "waiting");
    case StationState::kUpdating:
      return QCoreApplication::translate("kvxctl", "updating %1%").arg(port.percent());
    case StationState::kVerifying:
      return QCoreApplication::translate("kvxctl", "verifying");
    case StationState::kRemoval:
      return port.last_done() ? QCoreApplication::translate("kvxctl", "done, remove the unit")
                              : QCoreApplication::translate("kvxctl", "failed, remove the unit");
    case StationState::kStopped:
      return QCoreApplication::translate("kvxctl", "stopped");
  }
  return {};
}

const char* StateCode(const StationPort& port) {
  switch (port.state()) {
    case StationState::kClosed:
      return "closed";
    case StationState::kWaiting:
      return "waiting";
    case StationState::kUpdating:
      return "updating";
    case StationState::kVerifying:
      return "verifying";
    case StationState::kRemoval:
      return port.last_done() ? "done" : "failed";
    case StationState::kStopped:
      return "stopped";
  }
  return "";
}

class StationRun : public StationHost {
 public:
  StationRun(CliRun& run, Output& out, std::unique_ptr<FlashReport> report, int count, const Timings& timings)
      : run_(run), out_(out), report_(std::move(report)), count_(count), timings_(timings), stop_(timings.stop_look) {
    QObject::connect(&stop_, &StopRequest::Requested, &stop_, [this] { StopAll(); });
  }

  void StartAll(const UnitOptions& unit, const QStringList& ports, const Bytes& file, const VerifyOptions& verify) {
    address_ = unit.address;
    for (const QString& name : ports) {
      UnitOptions options = unit;
      options.port = name;
      // One trace for every port: each line tells its port.
      if (ports.size() > 1) options.trace_label = name;
      ports_.push_back(std::make_unique<StationPort>(*this, options, file, verify));
      told_.emplace_back();
    }
    for (const auto& port : ports_) port->Begin();
  }

  bool TakeUnit() override {
    if (stopping_ || (count_ > 0 && taken_ >= count_)) return false;
    ++taken_;
    return true;
  }

  void UnitOver(const StationPort& port, const UnitFlashEnd& end) override {
    if (end.failure) out_.Failure(*end.failure);
    if (end.check_failure) out_.Failure(*end.check_failure);
    TellFlashResult(out_, port.port(), address_, end, true);
    if (report_ && !report_->Append(FlashRecordOf(port.port(), address_, end, true))) {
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

  void Changed() override {
    if (!out_.progress()) return;
    if (out_.progress_replaces_line()) {
      QStringList each;
      for (const auto& port : ports_) each << port->port() + ": " + StateText(*port);
      out_.Progress(each.join(QStringLiteral(" | ")), {});
      return;
    }
    // Elsewhere a line for each change of a port's state, and per tenth of
    // its update.
    for (size_t n = 0; n < ports_.size(); ++n) {
      const StationPort& port = *ports_[n];
      const QString said = QString::fromLatin1(StateCode(port)) +
                           (port.state() == StationState::kUpdating ? QString::number(port.percent() / 10) : QString());
      if (said == told_[n]) continue;
      told_[n] = said;
      QJsonObject step{{"progress", "station"}, {"port", port.port()}, {"state", StateCode(port)}};
      if (port.state() == StationState::kUpdating) step.insert("percent", port.percent());
      out_.ProgressLine(port.port() + ": " + StateText(port), step);
    }
  }

  void PortTrouble(const StationPort& port, const CliFailure& failure) override {
    QStringList hint = failure.hint();
    hint << QCoreApplication::translate("kvxctl", "the station tries it again every %1 s")
                .arg(static_cast<double>(timings_.station_reopen_wait.count()) / 1000.0);
    const QByteArray error = failure.error().toLatin1();
    out_.Failure(CliFailure(failure.code(), error.constData(), failure.message(), port.port(), hint));
  }

 private:
  void StopAll() {
    if (!stopping_) {
      stopping_ = true;
      for (const auto& port : ports_) port->Stop();
    }
    FinishWhenIdle();
  }

  void FinishWhenIdle() {
    if (finished_) return;
    if (std::any_of(ports_.begin(), ports_.end(), [](const auto& port) { return port->Updating(); })) return;
    finished_ = true;
    Tally();
  }

  void Tally() {
    out_.EndProgress();
    int done = 0;
    int failed = 0;
    QJsonArray by_port;
    for (const auto& port : ports_) {
      done += port->done();
      failed += port->failed();
      by_port.append(QJsonObject{{"port", port->port()}, {"done", port->done()}, {"failed", port->failed()}});
    }
    out_.Result(QCoreApplication::translate("kvxctl", "station: %1 done, %2 failed").arg(done).arg(failed),
                QJsonObject{{"tally", "station"}, {"done", done}, {"failed", failed}, {"ports", by_port}});
    if (!out_.json()) {
      for (const auto& port : ports_) {
        out_.Result(QCoreApplication::translate("kvxctl", "%1: %2 done, %3 failed")
                        .arg(port->port())
                        .arg(port->done())
                        .arg(port->failed()),
                    {});
      }
    }
    run_.EndWith(report_failed_ ? kExitUsage : failed > 0 ? kExitRefused : kExitDone);
  }

  CliRun& run_;
  Output& out_;
  std::unique_ptr<FlashReport> report_;
  const int count_;
  const Timings timings_;
  StopRequest stop_;
  int address_ = 0;
  std::vector<std::unique_ptr<StationPort>> ports_;
  std::vector<QString> told_;  // per port, what its last progress line said
  int taken_ = 0;
  bool stopping_ = false;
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
