// kvxctl scan: every address of a range asked once, for a unit whose
// address nobody knows.
#include <QObject>
#include <cstdio>
#include <memory>
#ifdef _WIN32
#include <io.h>
#define KVX_STDERR_IS_TERMINAL _isatty(_fileno(stderr))
#else
#include <unistd.h>
#define KVX_STDERR_IS_TERMINAL isatty(fileno(stderr))
#endif

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/output.h"
#include "cli/unit_link.h"
#include "session/any_com_port.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_scanner.h"

namespace kvx {
namespace {

// Its own session rather than a UnitLink: here an address that does not
// answer is the common case, not a failure.
class ScanJob : public QObject, public ExceptionSink {
 public:
  ScanJob(CliRun& run, const UnitOptions& unit, Output& out)
      : run_(run), out_(out), port_name_(unit.port), session_(port_, *this), scanner_(session_) {
    port_.SetPortName(port_name_);
    try {
      session_.Open();
    } catch (const PortOpenError& e) {
      throw CliFailure(kExitPort, PortOpenFailureText(port_name_, e));
    }
    if (unit.verbose) TellLowLatency(port_name_, port_.LowLatencyGranted());
    // The progress line rewrites itself: only for a person at a terminal.
    verbose_ = unit.verbose && KVX_STDERR_IS_TERMINAL;
    connect(&session_, &Session::LineLost, this, [this](const QString& message) { lost_ = message; });
    connect(&scanner_, &UnitScanner::Progressed, this, [this](int asked, int total, int address) {
      if (verbose_) std::fprintf(stderr, "\rkvxctl: address %d (%d of %d)\x1b[K", address, asked, total);
    });
    connect(&scanner_, &UnitScanner::UnitFound, this, [this](const FoundUnit& unit) {
      if (verbose_) std::fputs("\r\x1b[K", stderr);
      const QString version = QString::fromStdString(unit.firmware_version);
      const QString mode = unit.mode_index < 0 ? QStringLiteral("refused") : ModeName(unit.mode_index);
      out_.Result(QStringLiteral("address %1 firmware %2 mode %3").arg(unit.address).arg(version, mode),
                  {{"address", unit.address}, {"firmware", version}, {"mode", mode}});
    });
    connect(&scanner_, &UnitScanner::Finished, this, [this](ScanEnd end) { End(end); });
  }

  ~ScanJob() override { port_.Close(); }

  void Start(int from, int to) {
    from_ = from;
    to_ = to;
    try {
      scanner_.Start(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
    } catch (const ComPortError& e) {
      throw CliFailure(kExitPort, port_name_.toStdString() + ": " + e.what());
    }
  }

  void HandleException(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      run_.Fail(CliFailure(kExitPort, port_name_.toStdString() + ": " + e.what()));
    } catch (...) {
      run_.Fail(CliFailure(kExitPort, port_name_.toStdString() + ": unknown failure"));
    }
  }

 private:
  void End(ScanEnd end) {
    if (verbose_) std::fputs("\r\x1b[K", stderr);
    if (end == ScanEnd::kLineLost) {
      run_.Fail(CliFailure(kExitPort, lost_.isEmpty() ? port_name_.toStdString() + ": the line was lost"
                                                      : lost_.toStdString()));
    } else if (scanner_.found().empty()) {
      run_.Fail(CliFailure(kExitNoAnswer, "no unit answered at addresses " + std::to_string(from_) + " to " +
                                              std::to_string(to_) + " on " + port_name_.toStdString()));
    } else {
      run_.Succeed();
    }
  }

  CliRun& run_;
  Output& out_;
  QString port_name_;
  AnyComPort port_;
  Session session_;
  UnitScanner scanner_;
  bool verbose_ = false;
  QString lost_;
  int from_ = 0;
  int to_ = 0;
};

}  // namespace

void Scan(CliRun& run, const UnitOptions& unit, int from, int to, Output& out) {
  if (from > to) throw CliFailure(kExitUsage, "--from must not be above --to");
  auto job = std::make_shared<ScanJob>(run, unit, out);
  run.Keep(job);
  job->Start(from, to);
}

}  // namespace kvx
