// Firmware updates of a 65,535-byte file by kvxctl's transfer against the
// virtual unit with its 115200-baud line model: one unit, then four at once.
// Prints each time against the floor: 512 frames of 133 bytes on the wire,
// 10 bits a byte, plus the 4 s of pauses the update keeps.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "cli/flash.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/virtual_unit.h"

namespace {

constexpr double kFloorSeconds = 512 * 133 * 10 / 115200.0 + 4.0;

std::unique_ptr<kvx::sim::VirtualUnit> PacedUnit() {
  auto unit = std::make_unique<kvx::sim::VirtualUnit>();
  unit->WithModel([](kvx::sim::DeviceModel& model) {
    kvx::sim::Faults faults;
    faults.line_speed = true;
    model.SetFaults(faults);
  });
  return unit;
}

// Seconds for all units updated at once, each in a thread of its own.
double FlashAll(const std::vector<std::unique_ptr<kvx::sim::VirtualUnit>>& units, const kvx::Bytes& file) {
  QElapsedTimer clock;
  clock.start();
  std::vector<std::unique_ptr<QThread>> threads;
  for (const auto& unit : units) {
    kvx::UnitOptions options;
    options.port = QString::fromStdString(unit->port_path());
    threads.emplace_back(QThread::create([options, &file] { kvx::FlashUnit(options, file, nullptr); }));
    threads.back()->start();
  }
  for (auto& thread : threads) thread->wait();
  const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  for (const auto& unit : units) {
    if (unit->WithModel([](const kvx::sim::DeviceModel& model) { return model.updates_completed(); }) != 1) {
      std::fprintf(stderr, "a unit did not complete its update\n");
    }
  }
  return seconds;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const kvx::Bytes file = kvx::FirmwareFileOfSize(65535);

  std::vector<std::unique_ptr<kvx::sim::VirtualUnit>> one;
  one.push_back(PacedUnit());
  const double alone = FlashAll(one, file);

  std::vector<std::unique_ptr<kvx::sim::VirtualUnit>> four;
  for (int n = 0; n < 4; ++n) four.push_back(PacedUnit());
  const double together = FlashAll(four, file);

  std::printf("flash of 65,535 bytes at 115200 baud, floor %.2f s\n", kFloorSeconds);
  std::printf("  one unit:          %.2f s, %.3f of the floor\n", alone, alone / kFloorSeconds);
  std::printf("  four units at once: %.2f s, %.3f of one alone\n", together, together / alone);
  return 0;
}
