// kvx-sim: the virtual KVX unit served on a pseudo-terminal.
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "sim/device_model.h"
#include "sim/input_commands.h"
#include "sim/pseudo_terminal.h"
#include "sim/sim_options.h"
#include "sim/unit_server.h"

namespace {

using kvx::sim::Clock;

// Of a type that a signal handler may write; the loop in Serve polls it.
volatile sig_atomic_t stop_requested = 0;

void RequestStop(int) { stop_requested = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends the wait for bytes at once.
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // Started in a shell's background, it must not stop at the first read of
  // the terminal: the read fails instead, and no commands are taken.
  signal(SIGTTIN, SIG_IGN);
}

// The commands typed on standard input, a line each, applied to the unit as
// they come, each answered on standard output (a refusal on standard error);
// until the input ends or the reader is destroyed.
class CommandReader {
 public:
  CommandReader(kvx::sim::DeviceModel& model, std::mutex& model_mutex) : model_(model), model_mutex_(model_mutex) {
    // Ctrl+C and SIGTERM go to the thread that serves the line.
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigset_t before;
    // A new thread inherits the mask of its creator, so the signals are blocked just around the
    // creation and then restored. Blocking them inside Run would leave a moment in which the new
    // thread could take one.
    pthread_sigmask(SIG_BLOCK, &stops, &before);
    thread_ = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  CommandReader(const CommandReader&) = delete;
  CommandReader& operator=(const CommandReader&) = delete;
  ~CommandReader() {
    stop_ = true;
    thread_.join();
  }

 private:
  // One read may bring part of a line or several lines, so pending keeps what has no newline yet.
  // The wait is limited to 100 ms so that stop_ is noticed with nobody typing.
  void Run() {
    std::string pending;
    while (!stop_) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = poll(&input, 1, 100);
      if (ready < 0 && errno != EINTR) return;
      if (ready <= 0) continue;
      char buffer[512];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      // The end of the input or a failed read ends this thread alone; the unit is served on
      // without commands.
      if (n <= 0) return;
      pending.append(buffer, static_cast<size_t>(n));
      for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        Answer(pending.substr(0, end));
        pending.erase(0, end + 1);
      }
    }
  }

  // The lock is held through the printing as well: Serve prints the trace under the same mutex, so
  // a reply never lands in the middle of it.
  void Answer(const std::string& line) {
    std::lock_guard lock(model_mutex_);
    const kvx::sim::CommandReply reply = kvx::sim::ApplyInputCommand(line, model_, Clock::now());
    if (reply.text.empty()) return;
    if (reply.done) {
      std::printf("%s%s", reply.text.c_str(), reply.text.ends_with('\n') ? "" : "\n");
      std::fflush(stdout);
    } else {
      std::cerr << "kvx-sim: " << reply.text << "\n";
    }
  }

  kvx::sim::DeviceModel& model_;
  std::mutex& model_mutex_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A link left by an earlier run is replaced; anything else at that path is
// not ours to remove.
void MakeLink(const std::string& link, const std::string& target) {
  // lstat looks at the link itself. An earlier run's link may point to a terminal that is gone,
  // and stat, which follows links, would report nothing there; symlink would then fail on the old
  // name.
  struct stat info {};
  if (lstat(link.c_str(), &info) == 0) {
    if (!S_ISLNK(info.st_mode)) {
      throw std::runtime_error(link + " exists and is not a symbolic link");
    }
    unlink(link.c_str());
  }
  if (symlink(target.c_str(), link.c_str()) != 0) {
    throw std::runtime_error("cannot link " + link + ": " + std::strerror(errno));
  }
}

// Removes the link only while it still points to this run's terminal, as a later run may have
// replaced it. readlink cuts off what does not fit, hence the spare room: for the target
// /dev/pts/3, 10 characters, a link to /dev/pts/35 reads as 11 and differs, where a buffer of 10
// would make them look equal.
void RemoveLink(const std::string& link, const std::string& target) {
  std::vector<char> buffer(target.size() + 2);
  const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
  if (n >= 0 && std::string(buffer.data(), static_cast<size_t>(n)) == target) {
    unlink(link.c_str());
  }
}

void PrintTrace(const std::vector<kvx::sim::TraceLine>& lines, Clock::time_point start) {
  for (const auto& line : lines) {
    const double seconds = std::chrono::duration<double>(line.at - start).count();
    std::printf("%10.6f %s", seconds, line.what.c_str());
    for (size_t i = 0; i < line.bytes.size(); ++i) {
      // The first byte brings the colon, so a line without bytes ends after its text: "  1.500000
      // RX: 01 03".
      std::printf(i ? " %02X" : ": %02X", line.bytes[i]);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void WriteImage(const std::string& path, const kvx::Bytes& image) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // One test covers both steps: a failed open leaves the stream failed and the write does nothing.
  // The failure is only reported, and the unit keeps running.
  if (!out) {
    std::cerr << "kvx-sim: cannot write the image to " << path << "\n";
    return;
  }
  std::printf("firmware image of %zu bytes written to %s\n", image.size(), path.c_str());
  std::fflush(stdout);
}

int Serve(const kvx::sim::SimOptions& options) {
  // Before the link is made, so that a stop from then on ends the loop below and reaches
  // RemoveLink instead of killing the process.
  InstallStopHandlers();
  kvx::sim::PseudoTerminal line;
  if (!options.link_path.empty()) MakeLink(options.link_path, line.device_path());

  kvx::sim::DeviceModel model;
  // Set up without the lock, since no other thread knows the model until the command reader
  // starts.
  model.state() = options.state;
  model.SetFaults(options.faults);
  model.SetListenTime(options.listen_time);
  model.SetTracing(options.verbose);
  if (options.inputs_pattern) {
    model.SetInputsPattern(kvx::sim::InputsPattern(*options.inputs_pattern, options.inputs_every, Clock::now()));
  }
  std::mutex model_mutex;
  kvx::sim::UnitServer server(line, model, model_mutex);

  std::printf("KVX virtual unit at address %u; open %s\n", options.state.address,
              (options.link_path.empty() ? line.device_path() : options.link_path).c_str());
  if (!options.link_path.empty()) std::printf("(%s -> %s)\n", options.link_path.c_str(), line.device_path().c_str());
  std::printf("Stop with Ctrl+C. Type help for the commands that change the inputs.\n");
  std::fflush(stdout);
  // Declared after the model and the mutex it refers to, so it is destroyed, and its thread
  // joined, before they go.
  const CommandReader commands(model, model_mutex);

  const Clock::time_point start = Clock::now();
  uint64_t updates_written = 0;
  bool open = true;
  while (open && !stop_requested) {
    // Returns to the loop within a bounded wait, so the trace and a stop request get their turn on
    // a quiet line. The lock below is taken only after this call and given up each round, which
    // lets typed commands in. When the line hangs up, the rest of the round still prints the last
    // trace lines.
    open = server.ServeOnce(std::chrono::milliseconds(100));
    std::lock_guard lock(model_mutex);
    PrintTrace(model.TakeTrace(), start);
    // Compares counts rather than waiting for an event: if two updates were completed in one
    // round, the file would be written once, with the later image.
    if (model.updates_completed() != updates_written) {
      updates_written = model.updates_completed();
      if (!options.image_out.empty()) WriteImage(options.image_out, model.image());
    }
  }
  if (!open) std::printf("line hung up\n");
  if (!options.link_path.empty()) RemoveLink(options.link_path, line.device_path());
  return 0;
}

}  // namespace

// Exits with 2 for arguments that cannot be used and 1 when serving fails; help, version, a
// requested stop and a hang-up of the line all give 0.
int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  kvx::sim::SimOptions options;
  try {
    options = kvx::sim::ParseSimOptions(args);
  } catch (const std::invalid_argument& e) {
    std::cerr << "kvx-sim: " << e.what() << "\nTry 'kvx-sim --help'.\n";
    return 2;
  }
  if (options.help) {
    std::cout << kvx::sim::SimUsage();
    return 0;
  }
  if (options.version) {
    // The package's one version, as kvx and kvxctl print it.
    std::cout << "kvx-sim " KVX_VERSION "\n";
    return 0;
  }
  try {
    return Serve(options);
  } catch (const std::exception& e) {
    std::cerr << "kvx-sim: " << e.what() << "\n";
    return 1;
  }
}
