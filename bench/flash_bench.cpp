// Firmware updates of a 65,535-byte file against the virtual unit on its
// 115200-baud line model: by kvxctl (the program itself) for one unit, by
// the window offscreen and under Xvfb, by kvxctl for four units at once, and
// by kvxctl with every 7th "!" lost on the line; and, for comparison, by a
// plain blocking loop. Under Xvfb the window runs with no window manager and
// with openbox managing it, as on a desktop, several times each, since a
// window manager's answers to the window come at varying moments. Each update is timed on the unit's own clock from the
// restart request to the end frame, against the floor of that span: every
// block and its "!" and the end frame on the wire, 10 bits a byte, plus the
// 1 s and 2 s pauses between them. The three pauses are measured on the line
// from where the tool starts each wait: the restart request's first byte to
// the first block's first byte, the last "!"'s end to the end frame's first
// byte, and the end frame's first byte to the window's "ROZŁĄCZONY" or
// kvxctl's exit. The unit stamps a frame when its thread reads it, so a busy
// machine makes a stamp late by as long as that thread waited for a CPU.
//
//   flash_bench [--no-lost] [--window-runs N]
//     --no-lost leaves out the update with lost "!", which takes a minute
//     and a half; the window under Xvfb runs N times each way (default 3).
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "bench/quiet_desktop.h"
#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "firmware/firmware_dialog.h"
#include "registers/request_catalogue.h"
#include "session/firmware_updater.h"
#include "session/port_list.h"
#include "session/port_maker.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/find_widget.h"
#include "tests/support/shown_dialog.h"
#include "tests/support/virtual_unit.h"

namespace {

using kvx::sim::Clock;
using kvx::sim::VirtualUnit;
using Seconds = std::chrono::duration<double>;
using Millis = std::chrono::duration<double, std::milli>;

constexpr size_t kFileSize = 65535;
constexpr size_t kBlocks = (kFileSize - 4 + kvx::kBootBlockSize - 1) / kvx::kBootBlockSize;
constexpr size_t kDataFrameBytes = 3 + 1 + kvx::kBootBlockSize + 1;  // head, block number, data, sum
constexpr size_t kEndFrameBytes = 3 + 1 + 1;
constexpr unsigned kLostEvery = 7;
// A block that follows its "!" this much later than the wire allows took a
// slow turn: the tool, the virtual unit or the machine was busy elsewhere.
constexpr std::chrono::milliseconds kSlowTurn{5};

constexpr double kTargetOfFloor = 1.02;
constexpr double kTargetFourOfOne = 1.05;
constexpr double kTargetSecondsPerLostAck = 1.3;

std::chrono::nanoseconds WireTime(size_t bytes) { return kvx::sim::kCharTime * static_cast<long>(bytes); }

// The fastest the update can be: the line busy with blocks, their "!" and
// the end frame, and silent for no more than the two pauses.
double FloorSeconds() {
  const auto wire = WireTime(kBlocks * (kDataFrameBytes + 1) + kEndFrameBytes);
  return Seconds(wire + kvx::Timings{}.restart_pause + kvx::Timings{}.end_pause).count();
}

// One update as the unit saw it.
struct Update {
  bool done = false;
  std::string failure;
  double seconds = 0;        // restart request in to end frame in
  double restart_pause = 0;  // ms: restart request's first byte to the first block's first
  double end_pause = 0;      // ms: last "!" out to the end frame's first byte
  double release_pause = 0;  // ms: end frame's first byte to the disconnection or exit
  long acks_lost = 0;
  long resends = 0;
  long slow_turns = 0;  // blocks that followed their "!" late
  double turn_p90 = 0;  // ms from a "!" out to the next block in, 90th percentile
};

Update Failed(std::string why) {
  Update u;
  u.failure = std::move(why);
  return u;
}

std::unique_ptr<VirtualUnit> PacedUnit(unsigned lose_every_nth_ack = 0) {
  auto unit = std::make_unique<VirtualUnit>();
  unit->WithModel([&](kvx::sim::DeviceModel& model) {
    kvx::sim::Faults faults;
    faults.line_speed = true;
    faults.drop_every_nth_ack = lose_every_nth_ack;
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  return unit;
}

// Reads the unit's trace; released: when the tool let the line go.
Update Measure(VirtualUnit& unit, std::optional<Clock::time_point> released) {
  const kvx::Bytes restart = kvx::requests::Reset(kvx::BusAddress(1)).Frame();
  const kvx::Bytes ack{kvx::kBootAck};
  struct BlockIn {
    Clock::time_point at;
    uint8_t number;
  };
  std::vector<BlockIn> blocks_in;
  std::optional<Clock::time_point> restart_in;
  std::optional<Clock::time_point> last_ack_ready;
  std::optional<Clock::time_point> end_in;
  Update u;
  for (const auto& line : unit.WithModel([](kvx::sim::DeviceModel& model) { return model.TakeTrace(); })) {
    const bool data_frame = line.bytes.size() == kDataFrameBytes && line.bytes[0] == kvx::kBootFrameStart &&
                            line.bytes[1] == kvx::kBootDataBlock;
    if (line.what == "RX" && line.bytes == restart && !restart_in) restart_in = line.at;
    if (line.what == "RX" && data_frame) blocks_in.push_back({line.at, line.bytes[3]});
    if (line.what == "TX" && line.bytes == ack) last_ack_ready = line.at;
    if (line.what == "ack lost") ++u.acks_lost;
    if (line.what.starts_with("update complete")) end_in = line.at;
  }
  if (!restart_in || blocks_in.empty() || !last_ack_ready || !end_in) {
    u.failure = "the update did not reach the end frame";
    return u;
  }
  u.done = true;
  u.resends = static_cast<long>(blocks_in.size()) - static_cast<long>(kBlocks);
  // Turns between blocks each sent once; a resend's waits are its own. The
  // "!" answering a block is out one byte after the block is in.
  std::vector<double> turns;
  for (size_t n = 2; n < blocks_in.size(); ++n) {
    const bool sent_once =
        blocks_in[n].number != blocks_in[n - 1].number && blocks_in[n - 1].number != blocks_in[n - 2].number;
    if (!sent_once) continue;
    if (blocks_in[n - 1].at + WireTime(kDataFrameBytes + 1) + kSlowTurn < blocks_in[n].at) ++u.slow_turns;
    turns.push_back(Millis(blocks_in[n].at - (blocks_in[n - 1].at + WireTime(1))).count());
  }
  if (!turns.empty()) {
    const auto p90 = turns.begin() + static_cast<long>(turns.size() * 9 / 10);
    std::nth_element(turns.begin(), p90, turns.end());
    u.turn_p90 = *p90;
  }
  u.seconds = Seconds(*end_in - *restart_in).count();
  // Frames are stamped at their last byte.
  const Clock::time_point first_block_starts = blocks_in.front().at - WireTime(kDataFrameBytes);
  const Clock::time_point end_starts = *end_in - WireTime(kEndFrameBytes);
  u.restart_pause = Millis(first_block_starts - (*restart_in - WireTime(restart.size()))).count();
  // Stamped when the block it answers is in; the "!" is out one byte later.
  u.end_pause = Millis(end_starts - (*last_ack_ready + WireTime(1))).count();
  if (released) u.release_pause = Millis(*released - end_starts).count();
  return u;
}

// kvxctl flash with one --port per unit, as a production line runs it.
std::vector<Update> FlashByKvxctl(const std::vector<std::unique_ptr<VirtualUnit>>& units, const QString& file) {
  QStringList args{"flash", file};
  for (const auto& unit : units) args << "--port" << QString::fromStdString(unit->port_path());
  QProcess kvxctl;
  kvxctl.setProcessChannelMode(QProcess::MergedChannels);
  kvxctl.start(QStringLiteral(KVXCTL_PATH), args);
  const bool ended = kvxctl.waitForFinished(15 * 60 * 1000);
  const Clock::time_point exit = Clock::now();
  std::vector<Update> updates;
  updates.reserve(units.size());
  for (const auto& unit : units) updates.push_back(Measure(*unit, exit));
  if (!ended || kvxctl.exitStatus() != QProcess::NormalExit || kvxctl.exitCode() != 0) {
    const std::string said = kvxctl.readAll().trimmed().toStdString();
    for (Update& u : updates) {
      u.done = false;
      u.failure = "kvxctl failed (exit " + std::to_string(kvxctl.exitCode()) + "): " + said;
    }
  }
  return updates;
}

// The same update by a plain blocking loop on the port: no event loop, no
// session, no resends. What this line and this machine allow, for comparison.
Update FlashByBlockingLoop(const kvx::Bytes& file) {
  const auto unit = PacedUnit();
  const int fd = open(unit->port_path().c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return Failed("the blocking loop could not open the port");
  termios tio{};
  tcgetattr(fd, &tio);
  cfmakeraw(&tio);
  cfsetispeed(&tio, B115200);
  cfsetospeed(&tio, B115200);
  tcsetattr(fd, TCSANOW, &tio);
  const auto send = [fd](const kvx::Bytes& frame) {
    return write(fd, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
  };
  const auto take_ack = [fd] {
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      uint8_t byte = 0;
      if (poll(&p, 1, 1000) <= 0 || read(fd, &byte, 1) != 1) return false;
      if (byte == kvx::kBootAck) return true;
    }
  };
  bool ok = send(kvx::requests::Reset(kvx::BusAddress(1)).Frame());
  std::this_thread::sleep_for(kvx::Timings{}.restart_pause);
  // The unit's answer to the restart request.
  tcflush(fd, TCIFLUSH);
  kvx::BootTransfer transfer(file);
  while (ok) {
    const std::optional<kvx::Bytes> block = transfer.NextBlock();
    if (!block) break;
    ok = send(kvx::BuildBootFrame(kvx::kBootDataBlock, *block)) && take_ack();
    if (ok) transfer.WaitPass(false, true);
  }
  std::this_thread::sleep_for(kvx::Timings{}.end_pause);
  ok = ok && send(kvx::BuildBootFrame(kvx::kBootEnd, kvx::EndFramePayload()));
  std::this_thread::sleep_for(kvx::Timings{}.release_pause);
  const Clock::time_point released = Clock::now();
  close(fd);
  if (!ok) return Failed("the blocking loop lost its way");
  return Measure(*unit, released);
}

// The window: START, "Zmiana Firmware", "Plik" and "Start", as a technician;
// the dialog closes itself once the update has let the line go.
Update FlashByWindow(const QString& file) {
  const auto unit = PacedUnit();
  qputenv("KVX_PORTS", QByteArray::fromStdString(unit->port_path()));
  kvx::QuietDesktop desktop;
  desktop.quiet = true;
  desktop.file_to_choose = file;
  kvx::SystemPortList ports;
  kvx::MainWindow window(kvx::MakePort, ports, desktop);
  window.show();
  Find<QPushButton>(window, "startButton")->click();
  if (!window.connection().IsOpen()) return Failed("the window did not connect");

  std::optional<Clock::time_point> disconnected;
  QObject::connect(Find<QLineEdit>(window, "statusBox"), &QLineEdit::textChanged, &window, [&](const QString& text) {
    if (!disconnected && text == QStringLiteral("ROZŁĄCZONY")) disconnected = Clock::now();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &window, [&] {
    kvx::FirmwareDialog* dialog = kvx::ShownDialog<kvx::FirmwareDialog>(window);
    if (dialog == nullptr) return;
    poll.stop();
    Find<QPushButton>(*dialog, "fileButton")->click();
    Find<QPushButton>(*dialog, "startButton")->click();
  });
  poll.start(0);
  // Returns once the dialog has closed.
  Find<QPushButton>(window, "firmwareButton")->click();
  Update u = Measure(*unit, disconnected);
  if (desktop.boxes != 2) {
    u.done = false;
    u.failure = "the window showed " + std::to_string(desktop.boxes) + " boxes, not the warning and the end";
  }
  if (!disconnected) {
    u.done = false;
    u.failure = "the window did not disconnect";
  }
  return u;
}

// openbox on this program's display, once started, managing its windows as
// on a desktop for as long as this lives.
class WindowManager {
 public:
  WindowManager() = default;
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  ~WindowManager() {
    if (openbox_.state() == QProcess::NotRunning) return;
    openbox_.terminate();
    openbox_.waitForFinished(5000);
  }

  // False when openbox does not start.
  bool Start() {
    openbox_.setProcessChannelMode(QProcess::MergedChannels);
    // openbox runs its start-up command once it manages the screen.
    openbox_.start(QStringLiteral("openbox"), {"--startup", "echo window-manager-ready"});
    QByteArray said;
    while (!said.contains("window-manager-ready") && openbox_.waitForReadyRead(10000)) said += openbox_.readAll();
    return said.contains("window-manager-ready");
  }

 private:
  QProcess openbox_;
};

// The window under Xvfb: this program again, in a display of its own, with
// openbox managing it or with no window manager; nullopt when xvfb-run or
// openbox is not installed.
std::optional<Update> FlashByWindowUnderXvfb(bool window_manager) {
  const QString xvfb_run = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
  if (xvfb_run.isEmpty()) return std::nullopt;
  if (window_manager && QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) return std::nullopt;
  QStringList args{"-a", "-s", "-screen 0 1280x800x24", QCoreApplication::applicationFilePath(), "--window-on-display"};
  if (window_manager) args << "--window-manager";
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(xvfb_run, args);
  child.waitForFinished(5 * 60 * 1000);
  Update u;
  const QByteArray said = child.readAll();
  for (const QByteArray& line : said.split('\n')) {
    if (!line.startsWith("window-on-display ")) continue;
    const QList<QByteArray> f = line.split(' ');
    if (f.size() != 10) continue;
    u.done = f[1] == "done";
    u.seconds = f[2].toDouble();
    u.restart_pause = f[3].toDouble();
    u.end_pause = f[4].toDouble();
    u.release_pause = f[5].toDouble();
    u.acks_lost = f[6].toLong();
    u.resends = f[7].toLong();
    u.slow_turns = f[8].toLong();
    u.turn_p90 = f[9].toDouble();
    if (!u.done) u.failure = "the window's update failed under Xvfb";
    return u;
  }
  u.failure = "no figures from the window under Xvfb: " + said.trimmed().toStdString();
  return u;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// The time as a multiple of another update's, or "-" when that one failed.
std::string Ratio(const Update& u, const Update& to) {
  char text[16] = "-";
  if (to.done) std::snprintf(text, sizeof text, "%.4f", u.seconds / to.seconds);
  return text;
}

// loop and alone: the blocking loop's and kvxctl's times, for what the
// machine allowed meanwhile.
void PrintSpan(const std::string& label, const Update& u, double floor, const Update& loop, const Update& alone,
               bool targeted = true) {
  if (!u.done) {
    std::printf("  %-36s failed: %s\n", label.c_str(), u.failure.c_str());
    return;
  }
  const double of_floor = u.seconds / floor;
  std::printf("  %-36s %7.3f s  %6.4f  %6s  %6s  %5ld  %6.1f   %s%s\n", label.c_str(), u.seconds, of_floor,
              Ratio(u, loop).c_str(), Ratio(u, alone).c_str(), u.slow_turns, u.turn_p90,
              targeted ? "at most 1.02: " : "-", targeted ? Verdict(of_floor <= kTargetOfFloor) : "");
}

void PrintPauses(const std::string& label, const Update& u, const char* release_by) {
  if (!u.done) return;
  const auto mark = [](double ms, std::chrono::milliseconds least) {
    return ms >= static_cast<double>(least.count()) ? "" : " SHORT";
  };
  std::printf("  %-36s %8.1f%-6s %8.1f%-6s %8.1f%-6s %s\n", label.c_str(), u.restart_pause,
              mark(u.restart_pause, kvx::Timings{}.restart_pause), u.end_pause,
              mark(u.end_pause, kvx::Timings{}.end_pause), u.release_pause,
              mark(u.release_pause, kvx::Timings{}.release_pause), release_by);
}

void Progress(const char* what) {
  std::fprintf(stderr, "flash_bench: %s\n", what);
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char* argv[]) {
  const bool on_display = argc > 1 && std::string(argv[1]) == "--window-on-display";
  if (!on_display && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  const bool with_lost = !arguments.contains(QStringLiteral("--no-lost"));
  const qsizetype runs_at = arguments.indexOf(QStringLiteral("--window-runs"));
  const int window_runs = runs_at > 0 ? std::max(1, arguments.value(runs_at + 1).toInt()) : 3;

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("update.kvx"));
  {
    const kvx::Bytes bytes = kvx::FirmwareFileOfSize(kFileSize);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size())) {
      std::fprintf(stderr, "flash_bench: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }

  if (on_display) {
    WindowManager window_manager;
    if (arguments.contains(QStringLiteral("--window-manager")) && !window_manager.Start()) {
      std::printf("openbox did not start\n");
      return 1;
    }
    const Update u = FlashByWindow(file);
    std::printf("window-on-display %s %.6f %.3f %.3f %.3f %ld %ld %ld %.3f\n", u.done ? "done" : "failed", u.seconds,
                u.restart_pause, u.end_pause, u.release_pause, u.acks_lost, u.resends, u.slow_turns, u.turn_p90);
    if (!u.done) std::printf("%s\n", u.failure.c_str());
    return u.done ? 0 : 1;
  }

  Progress("a blocking loop, for comparison");
  const Update loop = FlashByBlockingLoop(kvx::FirmwareFileOfSize(kFileSize));

  Progress("kvxctl, one unit");
  std::vector<std::unique_ptr<VirtualUnit>> one;
  one.push_back(PacedUnit());
  const Update alone = FlashByKvxctl(one, file).front();

  Progress("the window, offscreen");
  const Update window = FlashByWindow(file);

  // Alternately, so that a busy spell of the machine does not fall on one
  // way alone.
  std::vector<std::optional<Update>> bare;
  std::vector<std::optional<Update>> managed;
  bare.reserve(window_runs);
  managed.reserve(window_runs);
  for (int run = 0; run < window_runs; ++run) {
    Progress("the window under Xvfb, no window manager");
    bare.push_back(FlashByWindowUnderXvfb(false));
    Progress("the window under Xvfb, with openbox");
    managed.push_back(FlashByWindowUnderXvfb(true));
  }

  Progress("kvxctl, four units at once");
  std::vector<std::unique_ptr<VirtualUnit>> four;
  four.reserve(4);
  for (int n = 0; n < 4; ++n) four.push_back(PacedUnit());
  const std::vector<Update> together = FlashByKvxctl(four, file);
  // The slowest unit's span, and the shortest of each pause over the four.
  Update slowest = together.front();
  Update shortest_pauses = together.front();
  for (const Update& u : together) {
    if (!u.done) {
      slowest = u;
      break;
    }
    if (u.seconds > slowest.seconds) slowest = u;
    shortest_pauses.restart_pause = std::min(shortest_pauses.restart_pause, u.restart_pause);
    shortest_pauses.end_pause = std::min(shortest_pauses.end_pause, u.end_pause);
    shortest_pauses.release_pause = std::min(shortest_pauses.release_pause, u.release_pause);
  }
  shortest_pauses.done = slowest.done;

  std::optional<Update> lossy;
  if (with_lost) {
    Progress("kvxctl, every 7th \"!\" lost (about a minute and a half)");
    std::vector<std::unique_ptr<VirtualUnit>> unit;
    unit.push_back(PacedUnit(kLostEvery));
    lossy = FlashByKvxctl(unit, file).front();
  }

  const double floor = FloorSeconds();
  double load = -1;
  if (QFile loadavg(QStringLiteral("/proc/loadavg")); loadavg.open(QIODevice::ReadOnly)) {
    load = loadavg.readAll().split(' ').value(0).toDouble();
  }
  std::printf("machine: %d CPUs, load average %.2f at the end\n", QThread::idealThreadCount(), load);
  std::printf("update of %zu bytes (%zu blocks) at 115200 baud, from the restart request in to the end frame in\n",
              kFileSize, kBlocks);
  std::printf(
      "floor %.3f s: the blocks of %zu bytes, each with its \"!\", and the end frame on the wire (%.3f s),"
      " and the pauses of 1 s and 2 s\n",
      floor, kDataFrameBytes, Seconds(WireTime(kBlocks * (kDataFrameBytes + 1) + kEndFrameBytes)).count());
  std::printf(
      "loop: the time as a multiple of the blocking loop's; slow: blocks that followed their \"!\" more"
      " than %lld ms later than the wire allows\n",
      static_cast<long long>(kSlowTurn.count()));
  std::printf(
      "kvxctl: the time as a multiple of (a)'s; p90: ms from a \"!\" out to the next block in, 90th"
      " percentile (the block's own wire time is %.1f ms)\n",
      Millis(WireTime(kDataFrameBytes)).count());
  std::printf("  %-36s %9s  %6s  %6s  %6s  %5s  %6s   %s\n", "", "time", "floor", "loop", "kvxctl", "slow", "p90",
              "target (x floor)");
  PrintSpan("(ref) a blocking loop, no event loop", loop, floor, loop, alone, false);
  PrintSpan("(a) kvxctl, one unit", alone, floor, loop, alone);
  PrintSpan("(b) the window, offscreen", window, floor, loop, alone);
  const auto print_runs = [&](const char* label, const std::vector<std::optional<Update>>& runs, const char* needs) {
    for (size_t run = 0; run < runs.size(); ++run) {
      const std::string row = std::string(label) + ", run " + std::to_string(run + 1);
      if (runs[run]) {
        PrintSpan(row, *runs[run], floor, loop, alone);
      } else {
        std::printf("  %-36s skipped: %s is not installed\n", row.c_str(), needs);
      }
    }
  };
  print_runs("(c) under Xvfb", bare, "xvfb-run");
  print_runs("(c') under Xvfb with openbox", managed, "xvfb-run or openbox");
  if (slowest.done && alone.done) {
    const double ratio = slowest.seconds / alone.seconds;
    std::printf("  %-36s %7.3f s (the slowest), %.4f x one alone (target at most %.2f: %s)\n",
                "(d) kvxctl, four units at once", slowest.seconds, ratio, kTargetFourOfOne,
                Verdict(ratio <= kTargetFourOfOne));
  } else {
    std::printf("  %-36s failed: %s\n", "(d) kvxctl, four units at once",
                (slowest.done ? alone : slowest).failure.c_str());
  }
  if (!lossy) {
    std::printf("  %-36s left out (--no-lost)\n", "(e) kvxctl, every 7th \"!\" lost");
  } else if (lossy->done && alone.done && lossy->acks_lost > 0) {
    const double cost = (lossy->seconds - alone.seconds) / static_cast<double>(lossy->acks_lost);
    std::printf("  %-36s %7.3f s, %ld \"!\" lost, %ld resends: %.3f s a lost \"!\" (target at most %.1f s: %s)\n",
                "(e) kvxctl, every 7th \"!\" lost", lossy->seconds, lossy->acks_lost, lossy->resends, cost,
                kTargetSecondsPerLostAck, Verdict(cost <= kTargetSecondsPerLostAck));
  } else {
    std::printf("  %-36s failed: %s\n", "(e) kvxctl, every 7th \"!\" lost",
                (lossy->done ? alone : *lossy).failure.c_str());
  }
  std::printf("(f) pauses in ms, on the line           restart to      last \"!\" to     end frame to\n");
  std::printf("                                         first block     end frame       release\n");
  std::printf("  %-36s %8d       %8d       %8d       (at least)\n", "minimum", 1000, 2000, 1000);
  PrintPauses("(ref) a blocking loop", loop, "the loop's end");
  PrintPauses("(a) kvxctl, one unit", alone, "kvxctl's exit");
  PrintPauses("(b) the window, offscreen", window, "the window shows ROZŁĄCZONY");
  for (size_t run = 0; run < bare.size(); ++run) {
    const std::string n = ", run " + std::to_string(run + 1);
    if (bare[run]) PrintPauses("(c) under Xvfb" + n, *bare[run], "the window shows ROZŁĄCZONY");
    if (managed[run]) PrintPauses("(c') under Xvfb with openbox" + n, *managed[run], "the window shows ROZŁĄCZONY");
  }
  PrintPauses("(d) kvxctl, four units (the shortest)", shortest_pauses, "kvxctl's exit");
  if (lossy) PrintPauses("(e) kvxctl, every 7th \"!\" lost", *lossy, "kvxctl's exit");
  return 0;
}
