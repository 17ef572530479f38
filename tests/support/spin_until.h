#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace kvx {

// Runs the event loop until `condition` holds, false after timeout_ms.
// QTest::qWaitFor sleeps 10 ms between its turns, which stretches a run of
// short timers (a scan's probes) to 10 ms each; this takes every event as it
// comes.
inline bool SpinUntil(const std::function<bool()>& condition, int timeout_ms) {
  const QDeadlineTimer deadline(timeout_ms);
  QTimer wake;  // a turn every few ms even when nothing else happens
  wake.start(5);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace kvx
