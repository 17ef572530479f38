// Soak: the window reads the display automatically, for a long time, from the
// virtual unit on a pseudo-terminal at 115200 baud whose line changes its
// faults every ten seconds (late, split and noisy answers). Prints, for each
// stretch of faults and in all, the whole answers the unit sent against the
// answers the window applied (an answer on its way when the faults change
// counts as sent in one stretch and applied in the next), the requests that went unanswered, every error
// box, and how much the window's memory grew after the first minute. Runs
// the window in a child process, so that a crash is reported too.
//
//   soak_bench [SECONDS]   (default 30)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <random>
#include <string>

#include "app/main_window.h"
#include "bench/bench_support.h"
#include "bench/quiet_desktop.h"
#include "session/connection.h"
#include "session/port_list.h"
#include "session/port_maker.h"
#include "session/unit_model.h"
#include "tests/support/find_widget.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

constexpr int kDefaultSeconds = 30;
constexpr int kStretchMs = 10'000;

sim::Faults RandomFaults(std::mt19937& random) {
  using std::chrono::milliseconds;
  sim::Faults faults;
  faults.line_speed = true;
  faults.answer_delay = milliseconds(std::uniform_int_distribution<int>(0, 300)(random));
  const int split = std::uniform_int_distribution<int>(0, 2)(random);
  faults.split = split == 0 ? sim::SplitMode::kWhole : split == 1 ? sim::SplitMode::kRandom : sim::SplitMode::kOneByte;
  faults.split_seed = random();
  faults.chunk_gap = milliseconds(std::uniform_int_distribution<int>(0, 3)(random));
  if (std::bernoulli_distribution(0.3)(random)) faults.noise_before_answer = {0xFF, 0x00};
  if (std::bernoulli_distribution(0.3)(random)) faults.noise_after_answer = {0x00};
  return faults;
}

std::string Describe(const sim::Faults& faults) {
  const char* split = faults.split == sim::SplitMode::kWhole    ? "whole"
                      : faults.split == sim::SplitMode::kRandom ? "random pieces"
                                                                : "byte by byte";
  char text[160];
  std::snprintf(text, sizeof text, "delay %3lld ms, %-13s gap %lld ms%s%s",
                static_cast<long long>(faults.answer_delay.count() / 1000), split,
                static_cast<long long>(faults.chunk_gap.count() / 1000),
                faults.noise_before_answer.empty() ? "" : ", noise before",
                faults.noise_after_answer.empty() ? "" : ", noise after");
  return text;
}

// What one stretch of faults brought.
struct Tally {
  long sent = 0;        // whole answers the unit sent
  long applied = 0;     // answers the window took the display from
  long unanswered = 0;  // requests whose answer time ran out
  void Add(const Tally& other) {
    sent += other.sent;
    applied += other.applied;
    unanswered += other.unanswered;
  }
};

double Percent(long part, long whole) {
  return whole > 0 ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0;
}

void PrintTally(const char* label, const Tally& t) {
  std::printf("%s sent %5ld, applied %5ld (%6.2f %%), unanswered %4ld\n", label, t.sent, t.applied,
              Percent(t.applied, t.sent), t.unanswered);
}

int SoakWindow(int seconds) {
  sim::VirtualUnit unit;
  std::mt19937 random(1);
  sim::Faults faults = RandomFaults(random);
  unit.WithModel([&](sim::DeviceModel& model) {
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  qputenv("KVX_PORTS", QByteArray::fromStdString(unit.port_path()));
  QuietDesktop desktop;
  SystemPortList ports;
  MainWindow window(MakePort, ports, desktop);
  window.show();

  Tally stretch;
  Tally total;
  // The display as the unit gave it, taken by the model: from each answer of
  // the automatic reading, those that came late included, and from START's
  // read of it (not from its read of the version).
  QObject::connect(&window.model(), &UnitModel::GroupChanged, [&](UnitGroup group, bool value_read) {
    if (group == UnitGroup::kDisplay && value_read) ++stretch.applied;
  });
  QObject::connect(&window.connection(), &Connection::Traffic, [&](const TrafficEvent& event) {
    if (event.kind == TrafficKind::kUnanswered) ++stretch.unanswered;
  });
  const auto count_sent = [&] {
    for (const sim::TraceLine& line : unit.WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
      if (line.what == "TX") ++stretch.sent;
    }
  };
  const auto close_stretch = [&] {
    count_sent();
    PrintTally(("  " + Describe(faults) + ":").c_str(), stretch);
    std::fflush(stdout);
    total.Add(stretch);
    stretch = {};
  };

  QElapsedTimer clock;
  bool ending = false;
  // Whatever ends the reading early is news: the soak is meant to read on.
  QObject::connect(&window.model(), &UnitModel::AutoReadStopped, [&] {
    if (ending) return;
    std::printf("  the automatic reading stopped at %.1f s\n", static_cast<double>(clock.elapsed()) / 1000.0);
  });
  // A lost line is told in its box as well.
  QObject::connect(&window.connection(), &Connection::StateChanged, [&](ConnectionState state) {
    if (ending || state != ConnectionState::kClosed) return;
    std::printf("  the line closed at %.1f s\n", static_cast<double>(clock.elapsed()) / 1000.0);
  });

  Find<QPushButton>(window, "startButton")->click();
  Find<QCheckBox>(window, "autoReadBox")->setChecked(true);
  clock.start();
  long memory_after_a_minute = -1;
  QTimer every_stretch;
  every_stretch.setTimerType(Qt::PreciseTimer);
  QObject::connect(&every_stretch, &QTimer::timeout, [&] {
    // The last stretch is closed once the soak is over.
    if (clock.elapsed() + 1000 >= seconds * 1000LL) return;
    close_stretch();
    faults = RandomFaults(random);
    unit.WithModel([&](sim::DeviceModel& model) { model.SetFaults(faults); });
    if (memory_after_a_minute < 0 && clock.elapsed() >= 60'000) memory_after_a_minute = ResidentKilobytes();
  });
  every_stretch.start(kStretchMs);
  // A loop of its own: quitting the application would close the window.
  QEventLoop soak;
  QTimer::singleShot(seconds * 1000, Qt::PreciseTimer, &soak, &QEventLoop::quit);
  soak.exec();

  const bool still_reading = Find<QCheckBox>(window, "autoReadBox")->isChecked();
  ending = true;
  Find<QCheckBox>(window, "autoReadBox")->setChecked(false);
  // The last answer on its way is still taken.
  QEventLoop last_answer;
  QTimer::singleShot(Timings{}.answer_time + Timings{}.answer_time, &last_answer, &QEventLoop::quit);
  last_answer.exec();
  close_stretch();

  const long memory_at_end = ResidentKilobytes();
  std::printf("ran: %lld s of automatic reading%s\n", clock.elapsed() / 1000,
              still_reading ? "" : " (the automatic reading had stopped before the end)");
  PrintTally("in all:", total);
  std::printf("boxes: %d\n", desktop.boxes);
  if (memory_after_a_minute >= 0) {
    std::printf("memory: %ld kB after a minute, %ld kB at the end, growth %ld kB\n", memory_after_a_minute,
                memory_at_end, memory_at_end - memory_after_a_minute);
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace kvx

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.value(1) == "--run") return kvx::SoakWindow(args.value(2).toInt());

  const int seconds = args.size() > 1 ? args.value(1).toInt() : kvx::kDefaultSeconds;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: soak_bench [SECONDS]   (default %d)\n", kvx::kDefaultSeconds);
    return 2;
  }
  std::printf("soak: %d s of automatic reading at 115200 baud, the faults changed every %d s\n", seconds,
              kvx::kStretchMs / 1000);
  std::fflush(stdout);
  QProcess window;
  window.setProcessChannelMode(QProcess::ForwardedChannels);
  window.start(QCoreApplication::applicationFilePath(), {"--run", QString::number(seconds)});
  window.waitForFinished(-1);
  const bool crashed = window.exitStatus() == QProcess::CrashExit;
  std::printf("crash: %s\n", crashed ? "yes" : "none");
  return crashed || window.exitCode() != 0 ? 1 : 0;
}
