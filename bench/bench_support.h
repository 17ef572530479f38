#pragma once

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

#include "session/guarded.h"

namespace kvx {

// Round trips in microseconds, summed up.
struct Figures {
  double median_us = 0;
  double p99_us = 0;
};

inline Figures Of(std::vector<double> us) {
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

// The process's resident set now, in KiB; -1 where the system does not say.
inline long ResidentKilobytes() {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
  }
  return -1;
}

// A failure that no request waits on ends the benchmark.
class Failures : public ExceptionSink {
 public:
  void HandleException(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "session failure: %s\n", e.what());
    }
    std::exit(1);
  }
};

}  // namespace kvx
