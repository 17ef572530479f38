#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include "link/bytes.h"

namespace kvx {

// What one run of kvxctl left behind.
struct Ran {
  int exit_code;
  std::string out;
  std::string err;
};

// Runs the kvxctl under test to its end (a flash of the largest file over
// the network takes a while: the limit is generous), or a program that runs
// it in turn.
inline Ran Kvxctl(const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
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
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return path;
}

}  // namespace kvx
