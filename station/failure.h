#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>

namespace kvx {

// kvxctl's exit codes.
enum ExitCode : int {
  kExitDone = 0,
  kExitRefused = 1,  // the unit answered with an error or refused the update
  kExitUsage = 2,    // bad usage or a bad file
  kExitNoAnswer = 3,
  kExitPort = 4,  // the port could not be opened, or was lost
  // Broken off by a second Ctrl+C or SIGTERM: the shell's code for a program
  // ended by Ctrl+C.
  kExitBrokenOff = 130,
};

// The stable codes a script sees under --json, beside the exit code.
namespace error_code {
inline constexpr char kUnknownCommand[] = "unknown_command";
inline constexpr char kUnknownOption[] = "unknown_option";
inline constexpr char kUsage[] = "usage";
inline constexpr char kBadFile[] = "bad_file";
inline constexpr char kReportFile[] = "report_file";
inline constexpr char kTraceFile[] = "trace_file";
inline constexpr char kRefused[] = "refused";
inline constexpr char kBadAnswer[] = "bad_answer";
inline constexpr char kNoAnswer[] = "no_answer";
inline constexpr char kNotBack[] = "not_back";
inline constexpr char kWrongVersion[] = "wrong_version";
inline constexpr char kCheckFailed[] = "check_failed";
inline constexpr char kPortNotOpened[] = "port_not_opened";
inline constexpr char kPortFailed[] = "port_failed";
}  // namespace error_code

// A failure that ends a command: its exit code, its stable code and the
// message in the run's language. For a port that would not open, also the
// port and what to do about it, a line each. For a request left
// unanswered, why: the cause's stable name and what the line did, counted.
class CliFailure : public std::runtime_error {
 public:
  CliFailure(ExitCode code, const char* error, const QString& message)
      : runtime_error(message.toStdString()), code_(code), error_(QString::fromLatin1(error)), message_(message) {}
  CliFailure(ExitCode code, const char* error, const QString& message, QString port, QStringList hint)
      : CliFailure(code, error, message) {
    port_ = std::move(port);
    hint_ = std::move(hint);
  }
  ExitCode code() const { return code_; }
  const QString& error() const { return error_; }
  const QString& message() const { return message_; }
  const QString& port() const { return port_; }
  const QStringList& hint() const { return hint_; }
  // "silent", "garbled", ...; empty when the failure is no unanswered request.
  const QString& cause() const { return cause_; }
  const QJsonObject& counts() const { return counts_; }
  void SetCause(const QString& cause, const QJsonObject& counts) {
    cause_ = cause;
    counts_ = counts;
  }

 private:
  ExitCode code_;
  QString error_;
  QString message_;
  QString port_;
  QStringList hint_;
  QString cause_;
  QJsonObject counts_;
};

// Bad usage: exit 2.
[[noreturn]] inline void BadUsage(const QString& why) { throw CliFailure(kExitUsage, error_code::kUsage, why); }

}  // namespace kvx
