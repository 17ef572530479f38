#pragma once

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>

#include "cli/kvxctl_run.h"
#include "link/bytes.h"
#include "tests/support/quick_timings.h"
#include "tests/support/spin_until.h"

namespace kvx {

// What one run of kvxctl left behind.
struct Ran {
  int exit_code;
  std::string out;
  std::string err;
};

// kvxctl run in this test's process, on its event loop, writing to buffers:
// started at once, read at any time, ended by Finish or by its own end. A
// standard error that stands for a terminal has the usual 80 columns unless
// told otherwise.
class InProcessKvxctl {
 public:
  explicit InProcessKvxctl(const QStringList& args, const Timings& timings = QuickTimings(),
                           bool err_is_terminal = false, int columns = 80) {
    out_.open(QIODevice::WriteOnly);
    err_.open(QIODevice::WriteOnly);
    run_ = RunKvxctl(args, timings, {&out_, &err_, err_is_terminal, [columns] { return columns; }});
  }

  bool finished() const { return run_->finished(); }
  std::string out() const { return out_.data().toStdString(); }
  std::string err() const { return err_.data().toStdString(); }

  // Spins the event loop until condition holds (a flash of the largest file
  // takes a while: the limit is generous).
  bool SpinUntil(const std::function<bool()>& condition, int timeout_ms = 120000) {
    return kvx::SpinUntil(condition, timeout_ms);
  }

  // Waits for the run's end; what it left.
  Ran Finish() {
    EXPECT_TRUE(SpinUntil([this] { return finished(); }));
    const int exit_code = run_->exit_code();
    run_.reset();  // its port drained and closed, as the program's at exit
    return {exit_code, out(), err()};
  }

 private:
  QBuffer out_;
  QBuffer err_;
  std::unique_ptr<KvxctlRun> run_;
};

// Runs kvxctl to its end in this process, on small timings unless others
// are given.
inline Ran Kvxctl(const QStringList& args, const Timings& timings = QuickTimings()) {
  return InProcessKvxctl(args, timings).Finish();
}

// Runs the kvxctl program itself to its end, for what only a process shows
// (exit codes, signals, a terminal, the environment), or a program that runs
// it in turn.
inline Ran KvxctlProgram(const QStringList& args,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                         const QString& program = QStringLiteral(KVXCTL_PATH)) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(program, args);
  EXPECT_TRUE(process.waitForFinished(120000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

// A file in a test's own folder.
inline QString WriteFileIn(const QTemporaryDir& dir, const QString& name, const Bytes& bytes) {
  QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  return path;
}

}  // namespace kvx
