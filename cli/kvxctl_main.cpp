// kvxctl: the KVX unit from the command line. Every job of the window, one
// command at a time, for scripts and production lines; flash updates several
// units at once, one per port. The program is the kvx_cli library's
// RunKvxctl on the designed timings and the process's own streams.
#include <QCoreApplication>
#include <QFile>
#include <memory>

#include "cli/kvxctl_run.h"
#include "session/timings.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#define KVX_IS_TERMINAL(fd) (_isatty(fd) != 0)
#else
#include <sys/ioctl.h>
#include <unistd.h>
#define KVX_IS_TERMINAL(fd) (isatty(fd) != 0)
#endif

namespace {

// The width of the terminal on standard error now (it may be resized
// while a station runs); 0 when it is not known.
int ErrorTerminalColumns() {
#ifdef _WIN32
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) == 0) return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
#else
  winsize size{};
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("kvxctl"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KVX_VERSION));
  // Unbuffered: each line reaches a pipe as it is written (monitor, progress).
  constexpr int kStandardOutput = 1;
  constexpr int kStandardError = 2;
  QFile out;
  QFile err;
  out.open(kStandardOutput, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
  err.open(kStandardError, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
  // Outlives the event loop that its command finishes in.
  const std::unique_ptr<kvx::KvxctlRun> run =
      kvx::RunKvxctl(QCoreApplication::arguments().mid(1), kvx::Timings{},
                     {&out, &err, KVX_IS_TERMINAL(kStandardError), ErrorTerminalColumns});
  if (run->finished()) return run->exit_code();
  QObject::connect(run.get(), &kvx::KvxctlRun::Finished, &app, &QCoreApplication::exit);
  return QCoreApplication::exec();
}
