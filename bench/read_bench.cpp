// Round trips of one display read over a pseudo-terminal against the virtual
// unit on its 115200-baud line model: READS through the session layer the
// window and kvxctl share (the request sent, the event loop run until the
// session reports the answer), and READS by libmodbus on the same unit and
// line, the two taking turns of 100. Prints the median and the 99th
// percentile of each, and their ratio. Each turn's session is a fresh
// connection, which listens for its first quiet time before the first read:
// that read is not timed.
//
//   read_bench [READS]   (default 1000)
#include <modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "bench/bench_support.h"
#include "link/function_codes.h"
#include "registers/register_map.h"
#include "registers/request_catalogue.h"
#include "session/guarded.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "tests/support/virtual_unit.h"

using kvx::Failures;
using kvx::Figures;
using kvx::Of;

namespace {

constexpr double kTargetRatio = 1.0;
constexpr int kTurn = 100;

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int reads = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (reads <= 0) {
    std::fprintf(stderr, "usage: read_bench [READS]\n");
    return 2;
  }
  kvx::sim::VirtualUnit unit;
  unit.WithModel([](kvx::sim::DeviceModel& model) {
    kvx::sim::Faults faults;
    faults.line_speed = true;
    model.SetFaults(faults);
  });

  // In turns of kTurn reads each, so that both see the same machine as its
  // load comes and goes.
  std::vector<double> ours;
  std::vector<double> theirs;
  for (int done = 0; done < reads; done += kTurn) {
    const int turn = std::min(kTurn, reads - done);
    {
      Failures failures;
      kvx::Session session(kvx::MakePort, failures);
      session.SwitchPort(QString::fromStdString(unit.port_path()));
      session.Open();
      QElapsedTimer clock;
      QEventLoop loop;
      bool answered = false;
      // A fresh connection listens for its first quiet time before the
      // first request goes out: that read is no round trip, and is not
      // timed.
      for (int n = -1; n < turn; ++n) {
        answered = false;
        clock.start();
        kvx::UnitReply* reply = session.Send(kvx::requests::ReadDisplay(kvx::BusAddress(1)));
        QObject::connect(reply, &kvx::UnitReply::Finished, &loop, [&, n](kvx::ReplyEnd end) {
          answered = end == kvx::ReplyEnd::kAnswered;
          if (answered && n >= 0) ours.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
          loop.quit();
        });
        loop.exec();
        if (!answered) {
          std::fprintf(stderr, "session read %d got no answer\n", done + n);
          return 1;
        }
      }
      // The port closes with it, at once.
    }

    modbus_t* ctx = modbus_new_rtu(unit.port_path().c_str(), 115200, 'N', 8, 1);
    if (ctx == nullptr || modbus_set_slave(ctx, 1) != 0 || modbus_connect(ctx) != 0) {
      std::fprintf(stderr, "libmodbus could not open %s\n", unit.port_path().c_str());
      return 1;
    }
    for (int n = 0; n < turn; ++n) {
      uint16_t value = 0;
      QElapsedTimer clock;
      clock.start();
      if (modbus_read_registers(ctx, kvx::kDisplayRegister, 1, &value) != 1) {
        std::fprintf(stderr, "libmodbus read %d failed: %s\n", done + n, modbus_strerror(errno));
        return 1;
      }
      theirs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    }
    modbus_close(ctx);
    modbus_free(ctx);
  }

  const Figures a = Of(ours);
  const Figures b = Of(theirs);
  // The request (8 bytes) and the answer (7) on the wire, 10 bits a byte.
  const double wire_us = 15 * 10 / 115200.0 * 1e6;
  std::printf(
      "reads of the display register at 115200 baud, %d each, round trip in microseconds"
      " (the wire alone: %.0f):\n",
      reads, wire_us);
  std::printf("  session (event loop):  median %.0f, 99th percentile %.0f\n", a.median_us, a.p99_us);
  std::printf("  libmodbus (blocking):  median %.0f, 99th percentile %.0f\n", b.median_us, b.p99_us);
  const double median_ratio = a.median_us / b.median_us;
  const double p99_ratio = a.p99_us / b.p99_us;
  std::printf("  ratio session/libmodbus: median %.3f, 99th percentile %.3f (target at most %.1f: %s)\n", median_ratio,
              p99_ratio, kTargetRatio, median_ratio <= kTargetRatio && p99_ratio <= kTargetRatio ? "met" : "NOT met");
  return 0;
}
