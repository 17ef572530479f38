// Firmware updates of a 65,535-byte file against the virtual unit with its
// 115200-baud line model: by kvxctl for one unit, for four at once, and by
// the window end to end. Each is timed on the unit's own clock from the
// restart request to the end frame, against the floor of that span: 512
// frames of 133 bytes on the wire, 10 bits a byte, plus the 3 s of pauses
// between them (1 s after the restart, 2 s before the end frame).
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "bench/quiet_desktop.h"
#include "cli/flash.h"
#include "connection/com_port.h"
#include "connection/port_list.h"
#include "firmware/firmware_dialog.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/hex.h"
#include "tests/support/shown_dialog.h"
#include "tests/support/virtual_unit.h"
#include "ui_firmware_dialog.h"
#include "ui_main_window.h"

namespace {

using kvx::sim::VirtualUnit;

constexpr double kFloorSeconds = 512 * 133 * 10 / 115200.0 + 3.0;

std::unique_ptr<VirtualUnit> PacedUnit() {
  auto unit = std::make_unique<VirtualUnit>();
  unit->WithModel([](kvx::sim::DeviceModel& model) {
    kvx::sim::Faults faults;
    faults.line_speed = true;
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  return unit;
}

// From the restart request's arrival to the end frame's, on the unit's clock.
double UpdateSeconds(VirtualUnit& unit) {
  const std::string restart = "01 10 00 64 00 01 02 00 01 6F B4";
  std::optional<kvx::sim::Clock::time_point> from;
  std::optional<kvx::sim::Clock::time_point> to;
  for (const auto& line : unit.WithModel([](kvx::sim::DeviceModel& model) { return model.TakeTrace(); })) {
    if (line.what == "RX" && kvx::ToHex(line.bytes) == restart) from = line.at;
    if (line.what.starts_with("update complete")) to = line.at;
  }
  if (!from || !to) return -1;
  return std::chrono::duration<double>(*to - *from).count();
}

// kvxctl's update of every unit at once, each in a thread of its own; the
// longest span of them.
double FlashByKvxctl(const std::vector<std::unique_ptr<VirtualUnit>>& units, const kvx::Bytes& file) {
  std::vector<std::unique_ptr<QThread>> threads;
  for (const auto& unit : units) {
    kvx::UnitOptions options;
    options.port = QString::fromStdString(unit->port_path());
    threads.emplace_back(QThread::create([options, &file] { kvx::FlashUnit(options, file, nullptr); }));
    threads.back()->start();
  }
  for (auto& thread : threads) thread->wait();
  double longest = 0;
  for (const auto& unit : units) longest = std::max(longest, UpdateSeconds(*unit));
  return longest;
}

// The window: START, "Zmiana Firmware", "Plik" and "Start", as a technician.
double FlashByWindow(VirtualUnit& unit, const kvx::Bytes& file) {
  QTemporaryDir dir;
  const QString path = dir.filePath("update.kvx");
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return -1;
  out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
  out.close();

  qputenv("KVX_PORTS", QByteArray::fromStdString(unit.port_path()));
  kvx::QuietDesktop desktop;
  desktop.file_to_choose = path;
  kvx::SerialComPort port;
  kvx::SystemPortList ports;
  kvx::TMain window(port, ports, desktop);
  window.show();
  window.ui().Button_polacz->click();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    kvx::TFboot* dialog = kvx::ShownDialog<kvx::TFboot>(window);
    if (dialog == nullptr) return;
    poll.stop();
    dialog->ui().ButtonPlik->click();
    dialog->ui().ButtonStart->click();
    if (dialog->isVisible()) dialog->close();
  });
  poll.start(0);
  window.ui().ButtonFirmware->click();
  return UpdateSeconds(unit);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const kvx::Bytes file = kvx::FirmwareFileOfSize(65535);

  std::vector<std::unique_ptr<VirtualUnit>> one;
  one.push_back(PacedUnit());
  const double alone = FlashByKvxctl(one, file);

  std::vector<std::unique_ptr<VirtualUnit>> four;
  for (int n = 0; n < 4; ++n) four.push_back(PacedUnit());
  const double together = FlashByKvxctl(four, file);

  const auto window_unit = PacedUnit();
  const double window = FlashByWindow(*window_unit, file);

  std::printf("update of 65,535 bytes at 115200 baud, restart request to end frame; floor %.2f s\n", kFloorSeconds);
  std::printf("  kvxctl, one unit:          %.2f s, %.3f of the floor\n", alone, alone / kFloorSeconds);
  std::printf("  kvxctl, four units at once: %.2f s (the slowest), %.3f of one alone\n", together, together / alone);
  std::printf("  the window:                %.2f s, %.3f of the floor\n", window, window / kFloorSeconds);
  return 0;
}
