#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <utility>

namespace kvx {

// How the station's work ends: a unit's update, a failure, a station's run.
// The numbers are those kvxctl station exits with.
enum class StationExit : int {
  kDone = 0,
  // The unit refused a request or its update, or failed what was checked
  // after it; a run: a unit failed, whatever its failure.
  kUnitFailed = 1,
  kBadSetup = 2,  // the station's arguments, its file or its report
  kNoAnswer = 3,
  kPortFailed = 4,  // the port would not open, or was lost
  // Broken off in the middle (a second Ctrl+C or SIGTERM, "Przerwij
  // teraz"): the shell's code for a program ended by Ctrl+C.
  kBrokenOff = 130,
};

// The station's stable codes: a failed unit's "error" in its report line,
// and a script's under kvxctl's --json.
namespace error_code {
inline constexpr char kUsage[] = "usage";
inline constexpr char kBadFile[] = "bad_file";
inline constexpr char kReportFile[] = "report_file";
inline constexpr char kRefused[] = "refused";
inline constexpr char kNoAnswer[] = "no_answer";
inline constexpr char kNotBack[] = "not_back";
inline constexpr char kWrongVersion[] = "wrong_version";
inline constexpr char kCheckFailed[] = "check_failed";
inline constexpr char kPortNotOpened[] = "port_not_opened";
inline constexpr char kPortFailed[] = "port_failed";
}  // namespace error_code

// A failure that ends a piece of work: how it ends (Exit: the station's
// StationExit, or the exit codes of the program that tells it), its stable
// code and the message in the run's language. For a port that would not
// open, also the port and what to do about it, a line each. For a request
// left unanswered, why: the cause's stable name and what the line did,
// counted.
template <typename Exit>
class Failure : public std::runtime_error {
 public:
  Failure(Exit code, const char* error, const QString& message)
      : Failure(code, QString::fromLatin1(error), message, {}, {}) {}
  Failure(Exit code, QString error, const QString& message, QString port, QStringList hint)
      : runtime_error(message.toStdString()),
        code_(code),
        error_(std::move(error)),
        message_(message),
        port_(std::move(port)),
        hint_(std::move(hint)) {}
  Exit code() const { return code_; }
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
  Exit code_;
  QString error_;
  QString message_;
  QString port_;
  QStringList hint_;
  QString cause_;
  QJsonObject counts_;
};

// A failure of the station's work.
using StationFailure = Failure<StationExit>;

// An argument the station does not take.
[[noreturn]] inline void BadArgument(const QString& why) {
  throw StationFailure(StationExit::kBadSetup, error_code::kUsage, why);
}

}  // namespace kvx
