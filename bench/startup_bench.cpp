// Starts the window several times through its start-up entry (kvx with
// "shown" printed once the window is on the screen) and prints the time from
// process start to the window shown, and the peak memory (resident set).
//
//   startup_bench [ENTRY [RUNS]]   (default: the entry built beside it, 7 runs)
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

constexpr double kTargetMs = 500;

struct Run {
  double shown_ms = -1;
  long peak_kib = 0;
};

Run StartOnce(const char* tool) {
  // The window remembers its settings when it closes: the benchmark's starts
  // keep theirs apart from the user's.
  static const std::string kConfigHome = [] {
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
    setenv("XDG_CONFIG_HOME", kConfigHome.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", kConfigHome.c_str(), 1);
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
  const char* tool = argc > 1 ? argv[1] : KVX_STARTUP_ENTRY_PATH;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  if (runs <= 0) {
    std::fprintf(stderr, "usage: startup_bench [ENTRY [RUNS]]\n");
    return 2;
  }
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
  const double median = times[times.size() / 2];
  std::printf(
      "start to window shown: median %.0f ms (target at most %.0f ms: %s), best %.0f ms, worst %.0f ms"
      " over %d runs\n",
      median, kTargetMs, median <= kTargetMs ? "met" : "NOT met", times.front(), times.back(), runs);
  std::printf("platform: %s\n", getenv("DISPLAY") != nullptr ? "the display in DISPLAY" : "offscreen");
  std::printf("peak memory of the window: %.1f MB\n", static_cast<double>(peak) / 1024.0);
  return 0;
}
