// Soak: the tool reads the display automatically, for a long time, from the
// virtual unit on a pseudo-terminal whose line changes its faults every ten
// seconds (late, split and noisy answers). Prints the answers applied out of
// those the unit sent, every error box, and how much the tool's memory grew
// after the first minute. Runs the tool in a child process, so that a crash
// is reported too.
//
//   build/bench/soak_bench [SECONDS]   (default 1800)
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <random>

#include "app/main_window.h"
#include "bench/quiet_desktop.h"
#include "connection/com_port.h"
#include "connection/port_list.h"
#include "tests/support/virtual_unit.h"
#include "ui_main_window.h"

namespace kvx {
namespace {

long ResidentKilobytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

sim::Faults RandomFaults(std::mt19937& random) {
  using std::chrono::milliseconds;
  sim::Faults faults;
  faults.answer_delay = milliseconds(std::uniform_int_distribution<int>(0, 300)(random));
  const int split = std::uniform_int_distribution<int>(0, 2)(random);
  faults.split = split == 0 ? sim::SplitMode::kWhole : split == 1 ? sim::SplitMode::kRandom : sim::SplitMode::kOneByte;
  faults.split_seed = random();
  faults.chunk_gap = milliseconds(std::uniform_int_distribution<int>(0, 3)(random));
  if (std::bernoulli_distribution(0.3)(random)) faults.noise_before_answer = {0xFF, 0x00};
  if (std::bernoulli_distribution(0.3)(random)) faults.noise_after_answer = {0x00};
  return faults;
}

int RunTool(int seconds) {
  sim::VirtualUnit unit;
  unit.WithModel([](sim::DeviceModel& model) { model.SetTracing(true); });
  qputenv("KVX_PORTS", QByteArray::fromStdString(unit.port_path()));
  QuietDesktop desktop;
  SerialComPort port;
  SystemPortList ports;
  TMain window(port, ports, desktop);
  window.show();

  long answers_applied = 0;
  QObject::connect(&window.session(), &Session::Answered, [&] { ++answers_applied; });
  long answers_sent = 0;
  const auto count_sent = [&] {
    for (const sim::TraceLine& line : unit.WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
      if (line.what == "TX") ++answers_sent;
    }
  };

  window.ui().Button_polacz->click();
  window.ui().AutoBox->setChecked(true);

  std::mt19937 random(1);
  QElapsedTimer clock;
  clock.start();
  long memory_after_a_minute = -1;
  QTimer every_ten_seconds;
  QObject::connect(&every_ten_seconds, &QTimer::timeout, [&] {
    unit.WithModel([&](sim::DeviceModel& model) { model.SetFaults(RandomFaults(random)); });
    count_sent();
    if (memory_after_a_minute < 0 && clock.elapsed() >= 60'000) memory_after_a_minute = ResidentKilobytes();
    if (clock.elapsed() >= seconds * 1000LL) QCoreApplication::quit();
  });
  every_ten_seconds.start(10'000);
  QApplication::exec();

  window.ui().AutoBox->setChecked(false);
  QCoreApplication::processEvents();
  count_sent();
  const long memory_at_end = ResidentKilobytes();
  std::printf("ran: %lld s of automatic reading\n", clock.elapsed() / 1000);
  std::printf("answers applied: %ld of %ld the unit sent whole (%.2f %%)\n", answers_applied, answers_sent,
              answers_sent > 0 ? 100.0 * static_cast<double>(answers_applied) / static_cast<double>(answers_sent) : 0.0);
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
  if (args.value(1) == "--run") return kvx::RunTool(args.value(2).toInt());

  const int seconds = args.size() > 1 ? args.value(1).toInt() : 1800;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: soak_bench [SECONDS]\n");
    return 2;
  }
  QProcess tool;
  tool.setProcessChannelMode(QProcess::ForwardedChannels);
  tool.start(QCoreApplication::applicationFilePath(), {"--run", QString::number(seconds)});
  tool.waitForFinished(-1);
  const bool crashed = tool.exitStatus() == QProcess::CrashExit;
  std::printf("crash: %s\n", crashed ? "yes" : "none");
  return crashed || tool.exitCode() != 0 ? 1 : 0;
}
