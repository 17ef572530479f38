#pragma once

#include <QObject>
#include <QStringList>
#include <memory>

#include "cli/cli_run.h"
#include "cli/language.h"
#include "cli/output.h"
#include "session/timings.h"

namespace kvx {

// One run of kvxctl, from its arguments to its exit code, on the caller's
// event loop: RunKvxctl starts the command, and a command that talks to a
// unit ends the run later, from that loop. Bad usage, --help and ports end
// it before RunKvxctl returns.
class KvxctlRun : public QObject {
  Q_OBJECT

 public:
  KvxctlRun(const QStringList& arguments, const CliStreams& streams);
  ~KvxctlRun() override;
  KvxctlRun(const KvxctlRun&) = delete;
  KvxctlRun& operator=(const KvxctlRun&) = delete;

  // Starts what the arguments ask; once only.
  void Start(const QStringList& arguments, const Timings& timings);

  bool finished() const { return run_.finished(); }
  int exit_code() const { return run_.exit_code(); }

 signals:
  // Once, when the run is over.
  void Finished(int exit_code);

 private:
  void StartCommand(const QStringList& arguments, const Timings& timings);

  KvxctlTranslators translators_;
  Output out_;
  // Last: what it keeps may still speak through out_ as it goes.
  CliRun run_;
};

// kvxctl with the arguments that follow the program's name, the waits given
// by timings (the designed ones in the program), writing to streams.
std::unique_ptr<KvxctlRun> RunKvxctl(const QStringList& arguments, const Timings& timings, const CliStreams& streams);

}  // namespace kvx
