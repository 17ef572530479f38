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
#include "cli/output.h"
#include "cli/stop_request.h"
#include "locale/unit_texts.h"
#include "session/port_labels.h"
#include "station/flash_report.h"
#include "station/production_station.h"
#include "station/station_port.h"

namespace kvx {
namespace {

// Seconds are rounded up, so 0.2 s left shows as 1 and not as 0 while the update still runs.
// Without an estimate only the percentage is told.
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
    case StationState::kChecking:
      return QCoreApplication::translate("kvxctl", "checking");
    case StationState::kConfirming:
      return QCoreApplication::translate("kvxctl", "waiting for the operator's PASS or FAIL");
    case StationState::kDone:
      return QCoreApplication::translate("kvxctl", "done, remove the unit");
    case StationState::kAlready:
      return QCoreApplication::translate("kvxctl", "already on %1, remove the unit")
          .arg(FirmwareVersionText(port.last()->firmware_after.value_or(0)));
    case StationState::kFailed:
      return QCoreApplication::translate("kvxctl", "failed, remove the unit: %1").arg(port.last()->reason(port.port()));
    case StationState::kStopped:
      return QCoreApplication::translate("kvxctl", "stopped");
  }
  return {};
}

// These codes go into the JSON steps and into the text Show compares, so they are not translated,
// and two states must not share one.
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
    case StationState::kChecking:
      return "checking";
    case StationState::kConfirming:
      return "confirming";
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
    // Kept to one decimal: 12.34 becomes 123.4, rounds to 123 and is written as 12.3. The key is
    // left out while there is no estimate.
    if (port.seconds_left()) step.insert("seconds_left", std::round(*port.seconds_left() * 10) / 10);
  }
  if (port.state() == StationState::kFailed) {
    step.insert("error", port.last()->error());
    step.insert("message", port.last()->message(port.port()));
  }
  return step;
}

// "2 done, 1 failed", and the already and interrupted ones when there are.
QString CountsText(const StationCounts& counts) {
  QString text = QCoreApplication::translate("kvxctl", "%1 done, %2 failed").arg(counts.done).arg(counts.failed);
  if (counts.already > 0) text += QCoreApplication::translate("kvxctl", ", %1 already").arg(counts.already);
  if (counts.interrupted > 0) {
    text += QCoreApplication::translate("kvxctl", ", %1 interrupted").arg(counts.interrupted);
  }
  return text;
}

// kvxctl's words for a station: each unit's result line, its port's status
// on a terminal (or a line per change elsewhere), and the tally.
class StationRun {
 public:
  StationRun(CliRun& run, Output& out, std::unique_ptr<ProductionStation> station, const Timings& timings)
      : run_(run), out_(out), station_(std::move(station)), timings_(timings), stop_(timings.stop_look) {
    labels_ = ShortPortLabels(PortNames());
    told_.resize(station_->ports().size());
    QObject::connect(&stop_, &StopRequest::Requested, &stop_, [this] {
      // Told at once: the updates running may take a while yet.
      if (!station_->stopping() && station_->AnyUpdating()) {
        out_.Notice("stopping", QCoreApplication::translate(
                                    "kvxctl", "stopping after the updates running; Ctrl+C again to break off"));
      }
      station_->Stop();
    });
    QObject::connect(&stop_, &StopRequest::BrokenOff, &stop_, [this] { station_->BreakOff(); });
    ProductionStation* station_signals = station_.get();
    QObject::connect(station_signals, &ProductionStation::UnitEnded, &stop_,
                     [this](const StationPort& port, const UnitFlashEnd& end, const FlashRecord& record) {
                       // A port lost under its unit was told as the port's
                       // trouble, once: the unit's row says where it stood.
                       if (!end.port_failed()) {
                         if (end.failure) out_.Failure(CliFailureOf(*end.failure));
                         if (end.check_failure) out_.Failure(CliFailureOf(*end.check_failure));
                       }
                       TellFlashResult(out_, record, end.reason(port.port()));
                     });
    QObject::connect(station_signals, &ProductionStation::ReportNotWritten, &stop_,
                     [this](const StationFailure& failure) { out_.Failure(CliFailureOf(failure)); });
    QObject::connect(station_signals, &ProductionStation::StatusChanged, &stop_, [this] { Show(); });
    QObject::connect(station_signals, &ProductionStation::PortInTrouble, &stop_,
                     [this](const StationPort& port, const StationFailure& failure) { TellTrouble(port, failure); });
    QObject::connect(station_signals, &ProductionStation::Finished, &stop_, [this] {
      // The last status stays on its own line, above the tally.
      Show();
      Tally();
    });
  }

  void Begin() { station_->Begin(); }

 private:
  QStringList PortNames() const {
    QStringList names;
    for (const auto& port : station_->ports()) names << port->port();
    return names;
  }

  void TellTrouble(const StationPort& port, const StationFailure& failure) {
    QStringList hint = failure.hint();
    hint << QCoreApplication::translate("kvxctl", "the station tries it again every %1 s")
                .arg(static_cast<double>(timings_.station_reopen_wait.count()) / 1000.0);
    out_.Failure(CliFailure(ExitCodeOf(failure.code()), failure.error(), failure.message(), port.port(), hint));
  }

  // The caller does not say which port changed, so all are looked at. On a terminal the whole
  // status is drawn again, and Output drops a drawing equal to the last; elsewhere told_ does that
  // for each port.
  void Show() {
    if (!out_.progress()) return;
    if (out_.progress_replaces_line()) {
      ShowStatus();
      return;
    }
    // Elsewhere a line for each change of a port's state, and per tenth of
    // its update.
    const auto& ports = station_->ports();
    for (size_t n = 0; n < ports.size(); ++n) {
      const StationPort& port = *ports[n];
      const QJsonObject step = StateStep(port);
      // What must differ for a new line. From 40 to 49 percent it is "updating4", so those steps
      // share one line, and 50 gives "updating5". The error code is part of it, so a failure with
      // another code is told as well.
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
    const auto& ports = station_->ports();
    for (size_t n = 0; n < ports.size(); ++n) each << labels_[static_cast<qsizetype>(n)] + ": " + StateText(*ports[n]);
    const QString line = each.join(QStringLiteral(" | "));
    // Three ports of 30 characters make 96 with their separators, more than the 79 that fit in 80
    // columns, so each gets its own line. A single port stays on this path even when too long, as
    // there is nothing to split.
    if (each.size() == 1 || line.size() <= out_.ProgressWidth()) {
      // The empty object is never printed: Show comes here only when progress replaces lines,
      // which rules out --json.
      out_.Progress(line, {});
    } else {
      out_.ProgressLines(each);
    }
  }

  void Tally() {
    out_.EndProgress();
    const StationCounts all = station_->Counts();
    QJsonArray by_port;
    for (const auto& port : station_->ports()) {
      by_port.append(QJsonObject{{"port", port->port()},
                                 {"done", port->done()},
                                 {"failed", port->failed()},
                                 {"already", port->already()},
                                 {"interrupted", port->interrupted()}});
    }
    out_.Result(QCoreApplication::translate("kvxctl", "station: %1").arg(CountsText(all)),
                QJsonObject{{"tally", "station"},
                            {"done", all.done},
                            {"failed", all.failed},
                            {"already", all.already},
                            {"interrupted", all.interrupted},
                            {"ports", by_port}});
    if (!out_.json()) {
      for (const auto& port : station_->ports()) out_.Result(port->port() + ": " + CountsText(CountsOf(*port)), {});
    }
    run_.EndWith(ExitCodeOf(station_->exit()));
  }

  CliRun& run_;
  Output& out_;
  std::unique_ptr<ProductionStation> station_;
  // A copy, as TellTrouble reads it from the event loop, after the call that passed the timings
  // has returned.
  const Timings timings_;
  // Declared after station_ and so destroyed before it: a signal the station sends while it is
  // destroyed no longer reaches the lambdas.
  StopRequest stop_;
  QStringList labels_;         // the ports' short names, for the status line
  std::vector<QString> told_;  // per port, what its last progress line said
};

}  // namespace

void Station(CliRun& run, const StationSetup& setup, Output& out) {
  auto station = std::make_shared<StationRun>(
      run, out, std::make_unique<ProductionStation>(setup.unit, setup.ports, setup.file, setup.options),
      setup.unit.timings);
  run.Keep(station);
  station->Begin();
}

}  // namespace kvx
