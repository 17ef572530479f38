// Starts the tool several times and prints the time from process start to
// the main window shown, and the tool's peak memory (resident set).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Run {
  double shown_ms = -1;
  long peak_kib = 0;
};

Run StartOnce(const char* tool) {
  // The window remembers its settings when it closes: the benchmark's starts
  // keep theirs apart from the user's.
  static const std::string config_home = [] {
    char folder[] = "/tmp/kvx-bench-XXXXXX";
    return std::string(mkdtemp(folder) != nullptr ? folder : "/tmp");
  }();
  int out[2];
  if (pipe(out) != 0) std::exit(2);
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    setenv("KVX_BENCH_STARTUP", "1", 1);
    setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
    if (!getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(tool, tool, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  Run run;
  std::string seen;
  char buf[64];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) {
    seen.append(buf, static_cast<size_t>(n));
    if (run.shown_ms < 0 && seen.find("shown") != std::string::npos) {
      run.shown_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  }
  close(out[0]);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.peak_kib = usage.ru_maxrss;
  return run;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* tool = argc > 1 ? argv[1] : KVX_TOOL_PATH;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::vector<double> times;
  long peak = 0;
  for (int i = 0; i < runs; ++i) {
    const Run run = StartOnce(tool);
    if (run.shown_ms < 0) {
      std::fprintf(stderr, "run %d: the window was never shown\n", i + 1);
      return 1;
    }
    times.push_back(run.shown_ms);
    peak = std::max(peak, run.peak_kib);
  }
  std::sort(times.begin(), times.end());
  std::printf("start to window shown: median %.0f ms, best %.0f ms, worst %.0f ms over %d runs\n",
              times[times.size() / 2], times.front(), times.back(), runs);
  std::printf("peak memory of the tool: %.1f MB\n", static_cast<double>(peak) / 1024.0);
  return 0;
}
