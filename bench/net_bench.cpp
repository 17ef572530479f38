// Network ports through a real ser2net, beside the pseudo-terminal they
// forward to, against the virtual unit on its 115200-baud line model:
// (1) the round trip of one display read through the session (median and
// 99th percentile), (2) a 64 KiB update by kvxctl, restart request in to end
// frame in as the unit saw it, against the floor of that span, (3) the same
// update without the line model, on a line that echoes against one that
// does not, with ser2net's accepter at its default (Nagle on) and with
// tcp(nodelay).
//
//   net_bench [READS]   (default 500)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bootloader/boot_frame.h"
#include "registers/request_catalogue.h"
#include "session/firmware_updater.h"
#include "session/guarded.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/ser2net.h"
#include "tests/support/virtual_unit.h"

using kvx::Failures;
using kvx::Figures;
using kvx::Of;

namespace {

using kvx::sim::Clock;
using kvx::sim::VirtualUnit;
using Seconds = std::chrono::duration<double>;

constexpr size_t kFileSize = 65535;  // the largest file there is
constexpr size_t kBlocks = (kFileSize - 4 + kvx::kBootBlockSize - 1) / kvx::kBootBlockSize;
constexpr size_t kDataFrameBytes = 3 + 1 + kvx::kBootBlockSize + 1;  // head, block number, data, sum
constexpr size_t kEndFrameBytes = 3 + 1 + 1;

// The unit on its 115200-baud line model, or as fast as the pseudo-terminal
// goes; its line echoes what is written to it when echo is set.
std::unique_ptr<VirtualUnit> UnitOnLine(bool paced, bool echo) {
  auto unit = std::make_unique<VirtualUnit>();
  unit->WithModel([paced, echo](kvx::sim::DeviceModel& model) {
    kvx::sim::Faults faults;
    faults.line_speed = paced;
    faults.echo = echo;
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  return unit;
}

// The route to the unit: its pseudo-terminal, or ser2net in front of it.
struct Route {
  const char* label;
  std::optional<kvx::Ser2net::Mode> mode;
  bool paced = true;
  bool echo = false;
  bool nodelay = true;  // ser2net's accepter
};

struct Served {
  std::unique_ptr<VirtualUnit> unit;
  std::unique_ptr<kvx::Ser2net> server;
  QString port_name;

  explicit Served(const Route& route) : unit(UnitOnLine(route.paced, route.echo)) {
    port_name = QString::fromStdString(unit->port_path());
    if (!route.mode) return;
    server =
        std::make_unique<kvx::Ser2net>(std::vector<kvx::Ser2net::Forward>{{port_name, *route.mode, route.nodelay}});
    port_name = server->name();
  }
};

std::optional<Figures> RoundTrips(const Route& route, int reads) {
  Served served(route);
  Failures failures;
  kvx::Session session(kvx::MakePort, failures);
  session.SwitchPort(served.port_name);
  session.Open();
  QElapsedTimer clock;
  QEventLoop loop;
  bool answered = false;
  std::vector<double> us;
  for (int n = 0; n < reads; ++n) {
    answered = false;
    clock.start();
    kvx::UnitReply* reply = session.Send(kvx::requests::ReadDisplay(kvx::BusAddress(1)));
    QObject::connect(reply, &kvx::UnitReply::Finished, &loop, [&](kvx::ReplyEnd end) {
      answered = end == kvx::ReplyEnd::kAnswered;
      if (answered) us.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
      loop.quit();
    });
    loop.exec();
    if (!answered) {
      std::fprintf(stderr, "%s: read %d got no answer\n", route.label, n);
      return std::nullopt;
    }
  }
  return Of(us);
}

// Restart request in to end frame in, as the unit saw it; nullopt on failure.
std::optional<double> Update(const Route& route, const QString& file) {
  Served served(route);
  QProcess kvxctl;
  kvxctl.setProcessChannelMode(QProcess::MergedChannels);
  kvxctl.start(QStringLiteral(KVXCTL_PATH),
               {QStringLiteral("flash"), file, QStringLiteral("--port"), served.port_name});
  if (!kvxctl.waitForFinished(10 * 60 * 1000) || kvxctl.exitCode() != 0) {
    std::fprintf(stderr, "%s: kvxctl failed: %s\n", route.label, kvxctl.readAll().trimmed().constData());
    return std::nullopt;
  }
  const kvx::Bytes restart = kvx::requests::Reset(kvx::BusAddress(1)).Frame();
  std::optional<Clock::time_point> restart_in;
  std::optional<Clock::time_point> end_in;
  for (const auto& line : served.unit->WithModel([](kvx::sim::DeviceModel& m) { return m.TakeTrace(); })) {
    if (line.what == "RX" && line.bytes == restart && !restart_in) restart_in = line.at;
    if (line.what.starts_with("update complete")) end_in = line.at;
  }
  if (!restart_in || !end_in) return std::nullopt;
  return Seconds(*end_in - *restart_in).count();
}

double FloorSeconds() {
  const auto wire = kvx::sim::kCharTime * static_cast<long>(kBlocks * (kDataFrameBytes + 1) + kEndFrameBytes);
  return Seconds(wire + kvx::Timings{}.restart_pause + kvx::Timings{}.end_pause).count();
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int reads = argc > 1 ? std::atoi(argv[1]) : 500;
  if (reads <= 0) {
    std::fprintf(stderr, "usage: net_bench [READS]\n");
    return 2;
  }
  if (kvx::Ser2net::Program().isEmpty()) {
    std::fprintf(stderr, "net_bench: ser2net is not installed (scripts/install-deps adds it)\n");
    return 1;
  }
  const std::vector<Route> routes{{"pseudo-terminal", std::nullopt},
                                  {"ser2net raw (tcp://)", kvx::Ser2net::Mode::kRaw},
                                  {"ser2net RFC 2217 (rfc2217://)", kvx::Ser2net::Mode::kRfc2217}};

  const double wire_us = 15 * 10 / 115200.0 * 1e6;
  std::printf(
      "reads of the display register at 115200 baud, %d each, round trip in microseconds"
      " (the wire alone: %.0f):\n",
      reads, wire_us);
  for (const Route& route : routes) {
    const std::optional<Figures> f = RoundTrips(route, reads);
    if (!f) return 1;
    std::printf("  %-32s median %6.0f, 99th percentile %6.0f\n", route.label, f->median_us, f->p99_us);
  }

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("update.kvx"));
  {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    const kvx::Bytes bytes = kvx::FirmwareFileOfSize(kFileSize);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  }
  const double floor = FloorSeconds();
  std::printf(
      "a 64 KiB update by kvxctl, restart request in to end frame in (floor %.3f s: %zu blocks and their"
      " \"!\" on the wire, and the two pauses):\n",
      floor, kBlocks);
  for (const Route& route : routes) {
    const std::optional<double> s = Update(route, file);
    if (!s) return 1;
    std::printf("  %-32s %7.3f s  %.4f of the floor\n", route.label, *s, *s / floor);
  }

  std::printf(
      "the same update without the line model, on a line that echoes the tool's frames against one that does"
      " not:\n");
  for (const Route& base : {Route{"ser2net raw (tcp://)", kvx::Ser2net::Mode::kRaw},
                            Route{"ser2net RFC 2217 (rfc2217://)", kvx::Ser2net::Mode::kRfc2217}}) {
    for (const bool nodelay : {false, true}) {
      Route clean = base;
      clean.paced = false;
      clean.nodelay = nodelay;
      Route echoing = clean;
      echoing.echo = true;
      const std::optional<double> without = Update(clean, file);
      const std::optional<double> with = Update(echoing, file);
      if (!without || !with) return 1;
      std::printf("  %-30s %-24s echo %7.3f s, none %7.3f s, %.3f x\n", base.label,
                  nodelay ? "accepter tcp(nodelay)" : "accepter tcp (default)", *with, *without, *with / *without);
    }
  }
  return 0;
}
