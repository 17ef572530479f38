#pragma once

#include <functional>

namespace kvx {

class MainWindow;

// The whole program kvx: the command line, the language, the window on the
// system's serial ports, and the event loop until the window closes.
// shown, when given, runs once the window is on the screen: the start-up
// benchmark and the screenshot of the run command drive the window there.
int RunWindow(int argc, char* argv[], const std::function<void(MainWindow&)>& shown = {});

}  // namespace kvx
