#pragma once

#include <exception>
#include <utility>

namespace kvx {

// Whoever reports failures: in the window, its HandleException.
class ExceptionSink {
 public:
  virtual ~ExceptionSink() = default;
  virtual void HandleException(std::exception_ptr failure) = 0;
};

// Hands a failure to the sink; a sink that fails as well leaves nobody to
// tell.
inline void ReportTo(ExceptionSink& sink, std::exception_ptr failure) noexcept {
  try {
    sink.HandleException(failure);
  } catch (...) {
  }
}

// The one wrapper for every handler connected to a Qt signal: no exception
// may leave a slot, so whatever escapes the handler goes to the sink.
// Args are the signal's arguments, spelled out so that Qt can match them.
template <typename... Args, typename Handler>
auto Guarded(ExceptionSink& sink, Handler handler) {
  return [&sink, handler = std::move(handler)](Args... args) {
    try {
      handler(args...);
    } catch (...) {
      ReportTo(sink, std::current_exception());
    }
  };
}

}  // namespace kvx
