#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "records/trace_file.h"
#include "session/timings.h"
#include "session/traffic_line.h"

namespace kvx {

// What every conversation with one unit on one port is given, by kvxctl's
// commands and by the station alike.
struct UnitOptions {
  QString port;
  uint8_t address = 1;
  std::chrono::milliseconds timeout = Timings{}.answer_time;
  // Every wait of the conversation, the answer time aside: the designed ones
  // in the program, small ones in a test.
  Timings timings;
  // kvxctl's --verbose: where what the port was granted (low latency) is
  // told; none without it.
  std::function<void(const QString&)> remark;
  // --trace: where every line of traffic is written, shared by the ports of
  // a flash, in what words; and what goes in front of each line, the port
  // when several share the file.
  std::shared_ptr<TraceFile> trace;
  TrafficWords trace_words;
  QString trace_label;
};

}  // namespace kvx
