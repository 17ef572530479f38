#pragma once

#include <chrono>

#include "session/timings.h"

namespace kvx {

// The conversation's waits made small, so that a test never waits the
// designed times in real time. Each keeps its place among the others: the
// answer time is still well over a virtual unit's answer on a pseudo-terminal
// (a few ms), a block's acknowledgement still well over a block's answer (its
// 133 bytes take 12 ms on the line), the owed answer's wait still over a
// block's answer, and the close wait over an answer time or two, as a
// request may still wait its turn behind another when STOP is clicked.
inline Timings QuickTimings() {
  using std::chrono::milliseconds;
  Timings quick;
  quick.answer_time = milliseconds(100);
  quick.late_answer_guard = milliseconds(100);
  // A test answers the first request as soon as it sees it: the tests of a
  // fresh connection's first quiet time give their own.
  quick.first_quiet = milliseconds(0);
  quick.close_wait = milliseconds(250);
  quick.auto_read_period = milliseconds(40);
  quick.scan_answer_time = milliseconds(10);
  quick.restart_pause = milliseconds(20);
  quick.block_ack_timeout = milliseconds(200);
  quick.owed_answer_time = milliseconds(150);
  quick.end_pause = milliseconds(20);
  quick.release_pause = milliseconds(20);
  quick.time_left_step = milliseconds(5);
  quick.comeback_period = milliseconds(50);
  quick.comeback_limit = milliseconds(500);
  quick.station_period = milliseconds(50);
  quick.station_reopen_wait = milliseconds(100);
  // Well over a few station periods: a unit that answers is taken by them.
  quick.station_bootloader_look = milliseconds(400);
  quick.stop_look = milliseconds(10);
  quick.check_step = milliseconds(1);
  return quick;
}

}  // namespace kvx
