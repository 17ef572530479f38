#include "cli/trace.h"

#include <QCoreApplication>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"

namespace kvx {

std::shared_ptr<TraceFile> OpenTrace(CliRun& run, const QString& path) {
  auto file = std::make_shared<TraceFile>(path);
  if (!file->Open(TraceFile::Start::kAppend)) {
    throw CliFailure(
        kExitUsage, error_code::kTraceFile,
        QCoreApplication::translate("kvxctl", "the trace %1 cannot be opened: %2").arg(path, file->ErrorString()));
  }
  QObject::connect(file.get(), &TraceFile::WriteFailed, file.get(), [&run, path](const QString& reason) {
    run.FailLater(CliFailure(
        kExitUsage, error_code::kTraceFile,
        QCoreApplication::translate("kvxctl", "the trace %1 cannot be written: %2; tracing stops").arg(path, reason)));
  });
  run.Keep(file);
  return file;
}

TrafficWords TraceWords() {
  return TrafficWords{
      QCoreApplication::translate("kvxctl", "ECHO: "), QCoreApplication::translate("kvxctl", "NO ANSWER TO: "),
      QCoreApplication::translate("kvxctl", "NOT SENT: "), QCoreApplication::translate("kvxctl", "REFUSED: "),
      QCoreApplication::translate("kvxctl", " (exception %1)")};
}

}  // namespace kvx
