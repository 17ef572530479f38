#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <string>

namespace kvx {

// What one run of kvxctl left behind.
struct Ran {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the kvxctl under test to its end (a flash of the largest file over
// the network takes a while: the limit is generous).
inline Ran Kvxctl(const QStringList& args,
                  const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setProcessEnvironment(env);
  process.start(KVXCTL_PATH, args);
  EXPECT_TRUE(process.waitForFinished(120000));
  return {process.exitCode(), process.readAllStandardOutput().toStdString(),
          process.readAllStandardError().toStdString()};
}

}  // namespace kvx
