/*
 * Runs one turn of the line: reads what came, lets the model act on it and writes what is due,
 * holding the mutex only around the model so that commands get in during the wait.
 */
#include "sim/unit_server.h"

#include <algorithm>

namespace kvx::sim {

bool UnitServer::ServeOnce(std::chrono::milliseconds max_wait) {
  using std::chrono::ceil;
  using std::chrono::microseconds;
  std::optional<Clock::time_point> wake_up;
  {
    std::lock_guard lock(model_mutex_);
    if (model_.line_closed()) line_.HangUp();
    wake_up = model_.NextWakeUp();
  }
  if (!line_.is_open()) return false;
  microseconds wait = max_wait;
  if (wake_up) {
    // Rounded up, so that the wait does not end just before the wake-up; one already past gives 0.
    wait = std::clamp(ceil<microseconds>(*wake_up - Clock::now()), microseconds{0}, microseconds(max_wait));
  }
  const Bytes received = line_.Read(wait);
  std::vector<Chunk> due;
  bool closed = false;
  {
    std::lock_guard lock(model_mutex_);
    const Clock::time_point now = Clock::now();
    if (!received.empty()) model_.Feed(received, now);
    model_.Tick(now);
    due = model_.TakeOutput(now);
    closed = model_.line_closed();
  }
  for (const Chunk& chunk : due) {
    if (!line_.Write(chunk.bytes)) break;
  }
  // Comes after the writes, so that chunks due by now are still sent before the line closes.
  if (closed) line_.HangUp();
  return line_.is_open();
}

}  // namespace kvx::sim
