#include "cli/trace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"

namespace kvx {

namespace {

// The arguments as a shell would take them back: one with a space, a quote
// or nothing in it is quoted.
QString ArgumentsText(const QStringList& arguments) {
  QStringList quoted;
  for (const QString& argument : arguments) {
    static const QRegularExpression kNeedsQuotes(QStringLiteral("[\\s'\"\\\\$`]"));
    if (!argument.isEmpty() && !argument.contains(kNeedsQuotes)) {
      quoted << argument;
    } else {
      // Nothing can be escaped inside single quotes, so each quote closes the string, adds an
      // escaped one and opens it again: it's becomes 'it'\''s'. An empty argument becomes ''.
      quoted << QLatin1Char('\'') + QString(argument).replace(QLatin1Char('\''), QStringLiteral("'\\''")) +
                    QLatin1Char('\'');
    }
  }
  return quoted.join(QLatin1Char(' '));
}

}  // namespace

std::shared_ptr<TraceFile> OpenTrace(CliRun& run, const QString& path, const QStringList& ports,
                                     const QStringList& arguments) {
  auto file = std::make_shared<TraceFile>(path);
  if (!file->Open(TraceFile::Start::kAppend)) {
    const QString reason =
        file->NotACapture() ? QCoreApplication::translate("kvxctl", "it is not a capture of that kind; give a new name")
                            : file->ErrorString();
    throw CliFailure(kExitUsage, error_code::kTraceFile,
                     QCoreApplication::translate("kvxctl", "the trace %1 cannot be opened: %2").arg(path, reason));
  }
  // Connected before WriteHeading, so that a failure of that first write is told too. The run is
  // captured by reference and must outlive the file's signals.
  QObject::connect(file.get(), &TraceFile::WriteFailed, file.get(), [&run, path](const QString& reason) {
    run.FailLater(CliFailure(
        kExitUsage, error_code::kTraceFile,
        QCoreApplication::translate("kvxctl", "the trace %1 cannot be written: %2; tracing stops").arg(path, reason)));
  });
  run.Keep(file);
  file->WriteHeading(TraceHeading(QDateTime::currentDateTime(), QStringLiteral("kvxctl " KVX_VERSION), ports,
                                  ArgumentsText(arguments),
                                  TraceHeadingWords{QCoreApplication::translate("kvxctl", "port %1"),
                                                    QCoreApplication::translate("kvxctl", "command: %1")}));
  return file;
}

TrafficWords TraceWords() {
  return TrafficWords{QCoreApplication::translate("kvxctl", "ECHO: "),
                      QCoreApplication::translate("kvxctl", "NO ANSWER TO: "),
                      QCoreApplication::translate("kvxctl", "NOT SENT: "),
                      QCoreApplication::translate("kvxctl", "REFUSED: "),
                      QCoreApplication::translate("kvxctl", " (exception %1)"),
                      QCoreApplication::translate("kvxctl", "SET ASIDE BEFORE THE FIRST REQUEST: ")};
}

}  // namespace kvx
