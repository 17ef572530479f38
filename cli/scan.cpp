// kvxctl scan: every address of a range asked once, for a unit whose
// address nobody knows.
#include <QCoreApplication>
#include <QJsonObject>
#include <QObject>
#include <memory>
#include <utility>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/commands.h"
#include "cli/names.h"
#include "cli/output.h"
#include "locale/unit_texts.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_scanner.h"
#include "station/failure_of.h"
#include "station/line_opener.h"

namespace kvx {
namespace {

// Its own session rather than a UnitLink: here an address that does not
// answer is the common case, not a failure.
class ScanJob : public QObject, public ExceptionSink {
 public:
  // Wires the scanner's signals to the output and the run. Results are printed as units are found,
  // so those already told stay told if the line is lost later.
  ScanJob(CliRun& run, const UnitOptions& unit, Output& out)
      : run_(run),
        out_(out),
        port_name_(unit.port),
        session_(opener_.Maker(), *this, unit.timings),
        scanner_(session_) {
    opener_.Open(session_, unit);
    // Only kept here; End makes it the failure's message if the scan ends with kLineLost.
    connect(&session_, &Session::LineLost, this, [this](const QString& message) { lost_ = message; });
    connect(&scanner_, &UnitScanner::Progressed, this, [this](int asked, int total, int address) {
      out_.Progress(QCoreApplication::translate("kvxctl", "address %1 (%2 of %3)").arg(address).arg(asked).arg(total),
                    {{"progress", "scan"}, {"address", address}, {"asked", asked}, {"total", total}});
    });
    connect(&scanner_, &UnitScanner::UnitFound, this, [this](const FoundUnit& unit) {
      // A unit that refused the read tells nothing of itself.
      const QString version = unit.device ? FirmwareVersionText(unit.device->firmware_version) : QString();
      const QString mode =
          unit.device ? ModeName(unit.device->mode_number) : QCoreApplication::translate("kvxctl", "refused");
      const int address = unit.address.value();
      // A unit that refused still counts as found and gets its result line, with an empty firmware
      // and "refused" as its mode; only mode_index is left out.
      QJsonObject fields{{"address", address},
                         {"firmware", version},
                         {"mode", unit.device ? ModeCode(unit.device->mode_number) : QStringLiteral("refused")}};
      if (unit.device) fields.insert(QStringLiteral("mode_index"), unit.device->mode_number);
      out_.Result(QStringLiteral("address %1 firmware %2 mode %3").arg(address).arg(version, mode), fields);
    });
    connect(&scanner_, &UnitScanner::Finished, this, [this](ScanEnd end) { End(end); });
  }

  // Any state but kOpening starts the scanner at once. The range is stored first because the start
  // may come later, and End needs it for its message.
  void Start(int from, int to) {
    from_ = from;
    to_ = to;
    if (session_.State() == ConnectionState::kOpening) {
      // A network port connects first; the scan starts once it has.
      connect(&session_, &Session::StateChanged, this, Guarded<ConnectionState>(*this, [this](ConnectionState state) {
        // The exchange is reached only for kOpen, so other states leave started_ alone; a second
        // kOpen finds it true and does not start the scan again.
        if (state != ConnectionState::kOpen || std::exchange(started_, true)) return;
        StartScanner();
      }));
      return;
    }
    started_ = true;
    StartScanner();
  }

  // The casts need a range already checked to fit: 256 would become 0.
  void StartScanner() { scanner_.Start(static_cast<uint8_t>(from_), static_cast<uint8_t>(to_)); }

  void HandleException(std::exception_ptr failure) override { run_.Fail(CliFailureOf(failure, port_name_)); }

 private:
  void End(ScanEnd end) {
    out_.EndProgress();
    if (end == ScanEnd::kLineLost) {
      run_.Fail(CliFailureOf(lost_.isEmpty()
                                 ? PortFailure(port_name_, QCoreApplication::translate("kvxctl", "the line was lost"))
                                 : PortFailure(port_name_, lost_)));
    } else if (scanner_.found().empty()) {
      run_.Fail(CliFailure(kExitNoAnswer, error_code::kNoAnswer,
                           QCoreApplication::translate("kvxctl", "no unit answered at addresses %1 to %2 on %3")
                               .arg(from_)
                               .arg(to_)
                               .arg(port_name_)));
    } else {
      run_.Succeed();
    }
  }

  CliRun& run_;
  Output& out_;
  QString port_name_;
  // The order of these three matters: the session is built with the opener's maker and the scanner
  // with the session, so each outlives what was built on it.
  LineOpener opener_;
  Session session_;
  UnitScanner scanner_;
  QString lost_;
  int from_ = 0;
  int to_ = 0;
  bool started_ = false;
};

}  // namespace

void Scan(CliRun& run, const UnitOptions& unit, int from, int to, Output& out) {
  // Equal bounds are fine: 5 to 5 asks one address.
  if (from > to) BadUsage(QCoreApplication::translate("kvxctl", "--from must not be above --to"));
  auto job = std::make_shared<ScanJob>(run, unit, out);
  // The scan goes on from the event loop after Scan returns, so the run has to hold the job.
  run.Keep(job);
  job->Start(from, to);
}

}  // namespace kvx
