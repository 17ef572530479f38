#include "cli/stop_request.h"

#include <csignal>

namespace kvx {
namespace {

// A signal handler may only set a flag of this type: the one state shared
// with it.
volatile std::sig_atomic_t stop_signalled = 0;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

extern "C" void SignalStop(int signal_number) {
  stop_signalled = 1;
  // The next one is not waited for.
  std::signal(signal_number, SIG_DFL);
}

}  // namespace

StopRequest::StopRequest(std::chrono::milliseconds look) {
  stop_signalled = 0;
  std::signal(SIGINT, SignalStop);
  std::signal(SIGTERM, SignalStop);
  connect(&look_, &QTimer::timeout, this, [this] {
    if (stop_signalled == 0 || told_) return;
    told_ = true;
    emit Requested();
  });
  look_.start(look);
}

StopRequest::~StopRequest() {
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

}  // namespace kvx
