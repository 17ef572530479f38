/*
 * Runs all ports side by side and decides when the run is over. The ports call back through
 * StationHost; the station answers with signals, report lines and its count of units taken. Stop
 * and BreakOff both set stopping_, and FinishWhenIdle ends the run once no port is updating. The
 * flags have no lock, so calls and callbacks belong on one thread.
 */
#include "station/production_station.h"

#include <QCoreApplication>
#include <algorithm>

#include "station/firmware_check.h"

namespace kvx {

StationCounts CountsOf(const StationPort& port) {
  return StationCounts{port.done(), port.failed(), port.already(), port.interrupted()};
}

ProductionStation::ProductionStation(const UnitOptions& unit, const QStringList& ports, const QString& file_path,
                                     const StationOptions& options)
    : file_(ReadCheckedFirmware(file_path)), file_path_(file_path), options_(options), address_(unit.address) {
  if (!options.report_path.isEmpty()) report_ = std::make_unique<FlashReport>(options.report_path, file_path, file_);
  for (const QString& name : ports) {
    UnitOptions each = unit;
    each.port = name;
    // One trace for every port: each line tells its port.
    if (ports.size() > 1) each.trace_label = name;
    // StationHost is a private base, so the conversion has to be made here: make_unique has no
    // access to it.
    StationHost& host = *this;
    ports_.push_back(std::make_unique<StationPort>(host, each, file_, options.verify));
  }
}

ProductionStation::~ProductionStation() = default;

void ProductionStation::Begin() {
  // While starting_ is set, Changed returns at once, so listeners get one StatusChanged after the
  // last port has been tried.
  for (const auto& port : ports_) port->Begin();
  starting_ = false;
  Changed();
}

StationCounts ProductionStation::Counts() const {
  StationCounts all;
  for (const auto& port : ports_) {
    all.done += port->done();
    all.failed += port->failed();
    all.already += port->already();
    all.interrupted += port->interrupted();
  }
  return all;
}

StationExit ProductionStation::exit() const {
  if (broken_off_) return StationExit::kBrokenOff;
  if (report_failed_) return StationExit::kBadSetup;
  return Counts().failed > 0 ? StationExit::kUnitFailed : StationExit::kDone;
}

bool ProductionStation::AnyUpdating() const {
  return std::any_of(ports_.begin(), ports_.end(), [](const auto& port) { return port->Updating(); });
}

// Units count when taken, not when finished, so ports working at once cannot exceed the limit:
// with a count of 3, a unit is accepted at taken_ 0, 1 and 2, and refused at 3.
bool ProductionStation::TakesUnits() const { return !stopping_ && (options_.count == 0 || taken_ < options_.count); }

void ProductionStation::UnitOver(const StationPort& port, const UnitFlashEnd& end) {
  const FlashRecord record = FlashRecordOf(port.port(), address_, end, true);
  emit UnitEnded(port, end, record);
  if (report_ && !report_->Append(record)) {
    // The run goes on after a failed write; the flag makes exit() tell of it at the end.
    report_failed_ = true;
    emit ReportNotWritten(StationFailure(StationExit::kBadSetup, error_code::kReportFile,
                                         QCoreApplication::translate("station", "the report %1 cannot be written: %2")
                                             .arg(report_->path(), report_->ErrorText())));
  }
  // The last unit's removal is not waited for.
  if (stopping_ || (options_.count > 0 && taken_ >= options_.count)) {
    // This can come while other ports still update: with a count of 3, the first unit to end after
    // the third was taken stops the station, and the last one to end finishes it.
    Stop();
    return;
  }
  Changed();
}

// A port that stops by itself (its look for a unit in the bootloader found
// nobody) may be the last one the station waits for.
void ProductionStation::Changed() {
  if (starting_ || finished_) return;
  emit StatusChanged();
  if (stopping_) FinishWhenIdle();
}

void ProductionStation::PortTrouble(const StationPort& port, const StationFailure& failure) {
  emit PortInTrouble(port, failure);
}

void ProductionStation::Stop() {
  if (!stopping_) {
    stopping_ = true;
    // A port may call back while it is being stopped. The flag keeps that call from finishing the
    // run before the remaining ports have been told.
    stopping_ports_ = true;
    for (const auto& port : ports_) port->Stop();
    stopping_ports_ = false;
  }
  FinishWhenIdle();
}

void ProductionStation::BreakOff() {
  // There is no test of stopping_ here, so updates left running by an earlier Stop can still be
  // broken off.
  broken_off_ = true;
  stopping_ = true;
  stopping_ports_ = true;
  for (const auto& port : ports_) port->BreakOff();
  stopping_ports_ = false;
  FinishWhenIdle();
}

void ProductionStation::FinishWhenIdle() {
  if (finished_ || stopping_ports_ || AnyUpdating()) return;
  // Set before the signal, so a slot that calls Stop again does not cause a second Finished.
  finished_ = true;
  emit Finished();
}

}  // namespace kvx
