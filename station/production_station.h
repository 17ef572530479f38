#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "link/bytes.h"
#include "station/failure.h"
#include "station/flash_report.h"
#include "station/station_port.h"
#include "station/unit_flash.h"
#include "station/unit_options.h"

namespace kvx {

struct StationOptions {
  QString report_path;  // none when empty
  int count = 0;        // units in all before the station ends; 0: until stopped
  VerifyOptions verify;
};

// Units of a station, in all or on one port, by how each ended.
struct StationCounts {
  int done = 0;
  int failed = 0;
  int already = 0;
  int interrupted = 0;
};
StationCounts CountsOf(const StationPort& port);

// A production station, whoever shows it (kvxctl station, the station
// screen): on each port at once, waits for a unit, updates and verifies it,
// tells its end and appends its line to the report, and waits until it is
// unplugged before it takes the next. Ends after options.count units, or
// once stopped and the updates running then are over; broken off, those
// end at once, each told as interrupted. Finished is told once, when every
// port is idle: the counts are final then.
class ProductionStation : public QObject, private StationHost {
  Q_OBJECT

 public:
  // Reads and checks the file, and opens the report: StationFailure (bad
  // usage) when either cannot be.
  ProductionStation(const UnitOptions& unit, const QStringList& ports, const QString& file_path,
                    const StationOptions& options);
  ~ProductionStation() override;

  // Opens every port; each is shown once it has been tried, so that none is
  // called closed before it is.
  void Begin();
  // Takes no more units; the updates running end first.
  void Stop();
  // Takes no more units, and breaks off the updates running.
  void BreakOff();

  const Bytes& file() const { return file_; }
  const QString& file_path() const { return file_path_; }
  const StationOptions& options() const { return options_; }
  const std::vector<std::unique_ptr<StationPort>>& ports() const { return ports_; }
  StationCounts Counts() const;
  bool AnyUpdating() const;
  bool stopping() const { return stopping_; }
  bool finished() const { return finished_; }
  bool broken_off() const { return broken_off_; }
  // A unit's line could not be written to the report.
  bool report_failed() const { return report_failed_; }
  // Units taken so far, counted as each is taken.
  int taken() const { return taken_; }
  // How the run ended, final once Finished is told: broken off; else a
  // unit's line not written to the report (kBadSetup); else a unit failed;
  // else done.
  StationExit exit() const;

 signals:
  // A unit's end, before its line goes to the report.
  void UnitEnded(const kvx::StationPort& port, const kvx::UnitFlashEnd& end, const kvx::FlashRecord& record);
  void ReportNotWritten(const kvx::StationFailure& failure);
  // A port's state or its update's progress changed.
  void StatusChanged();
  // The port would not open, or was lost: told once until it opens again.
  void PortInTrouble(const kvx::StationPort& port, const kvx::StationFailure& failure);
  void Finished();

 private:
  bool TakesUnits() const override;
  void Taken() override { ++taken_; }
  void UnitOver(const StationPort& port, const UnitFlashEnd& end) override;
  void Changed() override;
  void PortTrouble(const StationPort& port, const StationFailure& failure) override;
  void FinishWhenIdle();

  Bytes file_;
  QString file_path_;
  StationOptions options_;
  int address_ = 0;
  std::unique_ptr<FlashReport> report_;
  std::vector<std::unique_ptr<StationPort>> ports_;
  int taken_ = 0;
  bool starting_ = true;
  bool stopping_ = false;
  bool stopping_ports_ = false;  // each is told in turn: the end waits for the last
  bool broken_off_ = false;
  bool finished_ = false;
  bool report_failed_ = false;
};

}  // namespace kvx
