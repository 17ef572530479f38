// kvxctl station's throughput: units per minute for a 65,535-byte firmware
// file on one port and on four, against virtual units on their 115200-baud
// line model. Each unit, once updated, is unplugged (it goes silent) and,
// as soon as the station has noticed, replaced by another (it answers
// again): the figure is the tool's side of a production line, without the
// technician's hands.
//
//   station_bench [UNITS_PER_PORT]   (default 2)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/bootloader/firmware_maker.h"
#include "tests/support/virtual_unit.h"

namespace {

using kvx::sim::DeviceModel;
using kvx::sim::VirtualUnit;

kvx::sim::Faults OnTheLine() {
  kvx::sim::Faults faults;
  faults.line_speed = true;
  return faults;
}

// One port's stream of units: the same virtual unit, unplugged and replaced.
struct Bench {
  enum class Stage { kPlugged, kUpdated, kUnplugged };
  std::unique_ptr<VirtualUnit> unit;
  Stage stage = Stage::kPlugged;
  uint64_t handled = 0;
  uint64_t mark = 0;  // the frame count the stage waits from
};

// Unplugs a unit once it is updated and the station has read its version
// and asked once whether it is still there; plugs the next in once the
// station has found the port empty (its question and both retries, and one
// more).
void Tend(Bench& bench) {
  bench.unit->WithModel([&bench](DeviceModel& model) {
    switch (bench.stage) {
      case Bench::Stage::kPlugged:
        if (model.updates_completed() > bench.handled) {
          bench.handled = model.updates_completed();
          bench.mark = model.frames_received();
          bench.stage = Bench::Stage::kUpdated;
        }
        break;
      case Bench::Stage::kUpdated:
        if (model.frames_received() >= bench.mark + 2) {
          bench.mark = model.frames_received() + 1;
          kvx::sim::Faults faults = OnTheLine();
          faults.silent_from_frame = bench.mark;
          model.SetFaults(faults);
          bench.stage = Bench::Stage::kUnplugged;
        }
        break;
      case Bench::Stage::kUnplugged:
        if (model.frames_received() >= bench.mark + 3) {
          model.SetFaults(OnTheLine());
          bench.stage = Bench::Stage::kPlugged;
        }
        break;
    }
  });
}

double UnitsPerMinute(int ports, int units_per_port, const QString& file) {
  std::vector<Bench> benches(static_cast<size_t>(ports));
  QStringList args{"station", file, "--count", QString::number(ports * units_per_port)};
  for (Bench& bench : benches) {
    bench.unit = std::make_unique<VirtualUnit>();
    bench.unit->WithModel([](DeviceModel& model) { model.SetFaults(OnTheLine()); });
    args << "--port" << QString::fromStdString(bench.unit->port_path());
  }
  QProcess station;
  QElapsedTimer clock;
  clock.start();
  station.start(QStringLiteral(KVXCTL_PATH), args);
  while (!station.waitForFinished(5)) {
    for (Bench& bench : benches) Tend(bench);
  }
  const double minutes = static_cast<double>(clock.elapsed()) / 60000.0;
  if (station.exitCode() != 0) {
    std::fprintf(stderr, "station ended with %d:\n%s\n", station.exitCode(),
                 station.readAllStandardError().constData());
    std::exit(1);
  }
  return ports * units_per_port / minutes;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int units_per_port = argc > 1 ? std::atoi(argv[1]) : 2;
  QTemporaryDir dir;
  const QString file = dir.filePath("update.kvx");
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    const kvx::Bytes bytes = kvx::FirmwareFileOfSize(65535);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  const double one = UnitsPerMinute(1, units_per_port, file);
  std::printf("station, 65,535-byte file, 1 port:  %.2f units/min\n", one);
  const double four = UnitsPerMinute(4, units_per_port, file);
  std::printf("station, 65,535-byte file, 4 ports: %.2f units/min (%.2f times one port)\n", four, four / one);
  return 0;
}
