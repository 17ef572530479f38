// The station screen's picture for the README: two ports on virtual units,
// one that is updated and verified (its tile green) and one that never comes
// back from its update (red, with the reason), saved once both are told.
// Small timings, so that it takes a second.
//
//   kvx-station-screenshot PATH [--lang en]
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/language.h"
#include "app/qt_desktop.h"
#include "sim/device_model.h"
#include "station/production_station.h"
#include "station/station_language.h"
#include "stationscreen/station_screen.h"
#include "stationscreen/station_start.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/support/quick_timings.h"
#include "tests/support/virtual_unit.h"

namespace {

void WriteFile(const QString& path, const kvx::Bytes& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(reinterpret_cast<const char*>(bytes.data()), std::ssize(bytes));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs("usage: kvx-station-screenshot PATH [--lang en]\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  const QString path = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[1]));
  const kvx::Language language =
      argc > 3 && std::strcmp(argv[3], "en") == 0 ? kvx::Language::kEnglish : kvx::Language::kPolish;
  QTranslator window_texts;
  QTranslator station_texts;
  kvx::InstallLanguage(window_texts, language);
  kvx::UseLanguage(language, station_texts);

  kvx::sim::VirtualUnit good;
  kvx::sim::VirtualUnit silent;
  for (kvx::sim::VirtualUnit* unit : {&good, &silent}) {
    unit->WithModel([unit, &silent](kvx::sim::DeviceModel& model) {
      model.state().firmware_version = 12;
      kvx::sim::Faults faults;
      faults.version_after_update = 13;
      faults.silent_after_update = unit == &silent;
      model.SetFaults(faults);
    });
  }
  // The file and the report by short names, as an operator's would read.
  QTemporaryDir dir;
  QDir::setCurrent(dir.path());
  WriteFile(QStringLiteral("update-0.13.kvx"), kvx::FirmwareFileOf(kvx::PayloadOf(size_t{64} * 128)));
  kvx::StationArguments arguments;
  arguments.file = QStringLiteral("update-0.13.kvx");
  arguments.ports = {QString::fromStdString(good.port_path()), QString::fromStdString(silent.port_path())};
  arguments.expected_version = QStringLiteral("0.13");
  arguments.report = QStringLiteral("line3.jsonl");

  kvx::QtDesktop desktop;
  // The designed wait for a unit to come back, as the failed tile tells it.
  kvx::Timings timings = kvx::QuickTimings();
  timings.comeback_limit = kvx::Timings{}.comeback_limit;
  kvx::StationScreen screen(kvx::StationFrom(arguments, timings), desktop);
  int ended = 0;
  QObject::connect(&screen.station(), &kvx::ProductionStation::UnitEnded, &screen, [&] {
    if (++ended < 2) return;
    // Once the tiles are drawn.
    QTimer::singleShot(0, &screen, [&] {
      const bool saved = screen.grab().save(path);
      std::fprintf(saved ? stdout : stderr, saved ? "kvx-station-screenshot: saved to %s\n" : "could not save %s\n",
                   qPrintable(path));
      QCoreApplication::exit(saved ? 0 : 1);
    });
  });
  screen.resize(900, 520);
  screen.show();
  screen.Begin();
  return QApplication::exec();
}
