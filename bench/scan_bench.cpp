// How long a scan of addresses 1 to 247 takes through the session layer on a
// pseudo-terminal: with the virtual unit at 250, outside the range, so that
// nobody answers (every address waits out its answer time), and with it at
// 124, so that one answers. Exits 1 when the empty scan takes 30 s or more.
//
//   scan_bench
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bench/bench_support.h"
#include "session/guarded.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_scanner.h"
#include "tests/support/virtual_unit.h"

using kvx::Failures;

namespace {

constexpr double kLimitSeconds = 30.0;

struct Scanned {
  double seconds;
  size_t found;
};

Scanned ScanWithUnitAt(uint8_t address) {
  kvx::sim::VirtualUnit unit;
  unit.WithModel([address](kvx::sim::DeviceModel& model) { model.state().address = address; });
  Failures failures;
  kvx::Session session(kvx::MakePort, failures);
  session.SwitchPort(QString::fromStdString(unit.port_path()));
  session.Open();
  kvx::UnitScanner scanner(session);
  QEventLoop loop;
  QObject::connect(&scanner, &kvx::UnitScanner::Finished, &loop, &QEventLoop::quit);
  QElapsedTimer clock;
  clock.start();
  scanner.Start(kvx::UnitScanner::kFirstAddress, kvx::UnitScanner::kLastAddress);
  loop.exec();
  return {static_cast<double>(clock.nsecsElapsed()) / 1e9, scanner.found().size()};
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const Scanned empty = ScanWithUnitAt(250);
  const Scanned one = ScanWithUnitAt(124);
  std::printf("scan of 1..247 (answer time %lld ms), nobody answering: %.2f s (limit %.0f s)\n",
              static_cast<long long>(kvx::Timings{}.scan_answer_time.count()), empty.seconds, kLimitSeconds);
  std::printf("scan of 1..247, one unit at 124: %.2f s, %zu found\n", one.seconds, one.found);
  return empty.seconds < kLimitSeconds && empty.found == 0 && one.found == 1 ? 0 : 1;
}
