#include "session/auto_reader.h"

#include "registers/request_catalogue.h"
#include "session/exchange.h"
#include "session/session_line.h"

namespace kvx {

AutoReader::AutoReader(const SessionLine& line, Exchange& exchange, const Timings& timings)
    : line_(line), exchange_(exchange) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(timings.auto_read_period);
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
}

void AutoReader::Start() {
  // Starting a running QTimer begins its interval again, so repeated calls would keep putting off
  // the next read.
  if (!timer_.isActive()) timer_.start();
}

void AutoReader::Stop() {
  if (!timer_.isActive()) return;
  // Stopped before the signal, so a handler already sees Running() as false.
  timer_.stop();
  emit Stopped();
}

void AutoReader::Tick() {
  if (line_.State() != ConnectionState::kOpen || !exchange_.Idle() || exchange_.Leased()) return;
  emit Sent(exchange_.Send(requests::AutoRead(exchange_.UnitAddress()), {RequestKind::kPolling}));
}

}  // namespace kvx
