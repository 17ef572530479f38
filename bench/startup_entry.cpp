// kvx as it starts for a user, for the start-up benchmark: prints "shown"
// once the window is on the screen, then closes the window, which ends the
// program.
#include <cstdio>

#include "app/launch.h"
#include "app/main_window.h"

int main(int argc, char* argv[]) {
  return kvx::RunWindow(argc, argv, [](kvx::MainWindow& window) {
    std::fputs("shown\n", stdout);
    std::fflush(stdout);
    window.close();
  });
}
