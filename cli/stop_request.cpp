#include "cli/stop_request.h"

#include <csignal>

namespace kvx {
namespace {

// A signal handler may only set a variable of this type: the one state
// shared with it.
volatile std::sig_atomic_t stop_signals = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void SignalStop(int signal_number) {
  if (stop_signals < 2) stop_signals = stop_signals + 1;
  // The third is not waited for. Both signals count towards it.
  if (stop_signals >= 2) {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return;
  }
  std::signal(signal_number, SignalStop);
}

}  // namespace

StopRequest::StopRequest(std::chrono::milliseconds look) {
  stop_signals = 0;
  std::signal(SIGINT, SignalStop);
  std::signal(SIGTERM, SignalStop);
  connect(&look_, &QTimer::timeout, this, [this] {
    const int count = stop_signals;
    if (count > told_ && told_ == 0) {
      told_ = 1;
      emit Requested();
    }
    if (count > told_ && told_ == 1) {
      told_ = 2;
      emit BrokenOff();
    }
  });
  look_.start(look);
}

StopRequest::~StopRequest() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace kvx
