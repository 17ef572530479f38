// Round trips of one display read over a pseudo-terminal against the virtual
// unit: 1,000 by kvxctl's session layer, then 1,000 by libmodbus on the same
// unit and line. Prints the median and the 99th percentile of each, and
// their ratio.
#include <modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "cli/unit_link.h"
#include "registers/register_map.h"
#include "tests/support/virtual_unit.h"

namespace {

constexpr int kReads = 1000;

struct Figures {
  double median_us;
  double p99_us;
};

Figures Of(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  kvx::sim::VirtualUnit unit;
  std::vector<double> ours;
  {
    kvx::UnitLink link(QString::fromStdString(unit.port_path()), 1, std::chrono::milliseconds(500));
    const kvx::Bytes payload = kvx::ReadPayload(kvx::kOneRegister);
    for (int n = 0; n < kReads; ++n) {
      QElapsedTimer clock;
      clock.start();
      link.Request(kvx::kReadHoldingRegisters, kvx::DisplayRegister, payload);
      ours.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
  }

  std::vector<double> theirs;
  modbus_t* ctx = modbus_new_rtu(unit.port_path().c_str(), 115200, 'N', 8, 1);
  if (ctx == nullptr || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
    std::fprintf(stderr, "libmodbus could not open %s\n", unit.port_path().c_str());
    return 1;
  }
  for (int n = 0; n < kReads; ++n) {
    uint16_t value = 0;
    QElapsedTimer clock;
    clock.start();
    if (modbus_read_registers(ctx, kvx::DisplayRegister, 1, &value) != 1) {
      std::fprintf(stderr, "libmodbus read %d failed: %s\n", n, modbus_strerror(errno));
      return 1;
    }
    theirs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
  }
  modbus_close(ctx);
  modbus_free(ctx);

  const Figures a = Of(ours);
  const Figures b = Of(theirs);
  std::printf("reads of the display register, %d each, round trip in microseconds:\n", kReads);
  std::printf("  kvxctl session layer: median %.0f, 99th percentile %.0f\n", a.median_us, a.p99_us);
  std::printf("  libmodbus:            median %.0f, 99th percentile %.0f\n", b.median_us, b.p99_us);
  std::printf("  ratio ours/libmodbus: median %.2f, 99th percentile %.2f\n", a.median_us / b.median_us,
              a.p99_us / b.p99_us);
  return 0;
}
