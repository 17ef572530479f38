#include <QApplication>
#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/qt_desktop.h"
#include "app/remembered_state.h"
#include "connection/com_port.h"
#include "connection/port_list.h"
#include "ui_main_window.h"

int main(int argc, char* argv[]) {
  if (kvx::AsksOnlyForText(argc, argv)) {
    const QCoreApplication text_only(argc, argv);
    kvx::ReadCommandLine(text_only);
    return 0;
  }
  QApplication app(argc, argv);
  const kvx::CommandLine options = kvx::ReadCommandLine(app);
  // Closing the main window ends the program, also while "Porty COM" is open.
  QApplication::setQuitOnLastWindowClosed(false);

  kvx::QtDesktop desktop;
  kvx::SerialComPort com_port;
  kvx::SystemPortList port_source;
  // The user's own settings: the last port, address, traffic view and window
  // position, and the language (~/.config/kvx/kvx.conf on Linux).
  QSettings settings(QStringLiteral("kvx"), QStringLiteral("kvx"));

  // The command line wins over the language kept, and is kept in its place.
  std::optional<kvx::Language> language = kvx::LoadRememberedState(settings).language;
  if (options.language) {
    language = options.language;
    kvx::SaveLanguage(settings, *language);
  }
  // Installed before the window is built, whose forms take their texts then.
  QTranslator translator;
  if (!kvx::InstallLanguage(translator, language.value_or(kvx::Language::kPolish))) {
    std::fputs("kvx: the English translation could not be loaded; the window stays Polish\n", stderr);
  }
  kvx::TMain main_window(com_port, port_source, desktop, &settings);
  QObject::connect(&main_window, &kvx::TMain::Closed, &app, &QCoreApplication::quit);

  main_window.show();

  // For the start-up benchmark: say when the window is on the screen, then end.
  if (qEnvironmentVariableIsSet("KVX_BENCH_STARTUP")) {
    QTimer::singleShot(0, &app, [&main_window] {
      std::fputs("shown\n", stdout);
      std::fflush(stdout);
      main_window.close();
    });
  }
  // Where the window cannot be seen (under Xvfb), a picture of it at work is
  // saved: connected to the first port, with the traffic view, after reading
  // the display and the inputs.
  const QString screenshot = qEnvironmentVariable("KVX_SCREENSHOT");
  if (!screenshot.isEmpty()) {
    Ui::TMain& ui = main_window.ui();
    QTimer::singleShot(300, &main_window, [&ui] { ui.Button_polacz->click(); });
    QTimer::singleShot(900, &main_window, [&ui] {
      if (!ui.BoxSerwis->isChecked()) ui.BoxSerwis->click();
      ui.ButtonCoLed->click();
    });
    QTimer::singleShot(1200, &main_window, [&ui] { ui.Button9->click(); });
    QTimer::singleShot(1800, &main_window, [&main_window, screenshot] { main_window.grab().save(screenshot); });
  }
  return app.exec();
}
