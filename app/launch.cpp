#include "app/launch.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/qt_desktop.h"
#include "app/remembered_state.h"
#include "session/port_list.h"
#include "session/port_maker.h"
#include "station/station_language.h"
#include "stationscreen/station_launcher.h"

namespace kvx {

int RunWindow(int argc, char* argv[], const std::function<void(MainWindow&)>& shown) {
  // Read, and help, version and errors told, before any window system is
  // loaded: without a display that would abort before a word is said.
  CommandLine options;
  {
    const QCoreApplication text_only(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvx"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
    options = ReadCommandLine(QCoreApplication::arguments());
  }
  QApplication app(argc, argv);
  // Closing the main window ends the program, also while "Porty COM" is open.
  QApplication::setQuitOnLastWindowClosed(false);

  QtDesktop desktop;
  SystemPortList port_source;
  // The user's own settings: the last port, address, traffic view and window
  // position, and the language (~/.config/kvx/kvx.conf on Linux).
  QSettings settings(QStringLiteral("kvx"), QStringLiteral("kvx"));

  // The command line wins over the language kept, and is kept in its place.
  std::optional<Language> language = LoadRememberedState(settings).language;
  if (options.language) {
    language = options.language;
    SaveLanguage(settings, *language);
  }
  // Installed before the window is built, whose forms take their texts then.
  QTranslator translator;
  const Language chosen = language.value_or(Language::kPolish);
  if (!InstallLanguage(translator, chosen)) {
    std::fputs(chosen == Language::kEnglish
                   ? "kvx: the English translation could not be loaded; the window stays Polish\n"
                   : "kvx: Qt's Polish translation (qtbase_pl) could not be loaded; its dialogs stay English\n",
               stderr);
  }
  // Why the unit does not answer, and the station's failures, are the
  // station's texts, Polish from its translation.
  QTranslator shared_translator;
  UseLanguage(chosen, shared_translator);
  if (options.station) {
    QtDesktop station_desktop(StationName());
    StationLauncher launcher(station_desktop, port_source, Timings{});
    QObject::connect(&launcher, &StationLauncher::Ended, &app, &QCoreApplication::exit);
    launcher.Launch(*options.station, options.station_form);
    return app.exec();
  }
  MainWindow main_window(MakePort, port_source, desktop, &settings);
  QObject::connect(&main_window, &MainWindow::Closed, &app, &QCoreApplication::quit);
  main_window.show();
  if (shown) QTimer::singleShot(0, &main_window, [&main_window, shown] { shown(main_window); });
  return app.exec();
}

}  // namespace kvx
