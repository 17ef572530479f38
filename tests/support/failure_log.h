#pragma once

#include <exception>
#include <string>
#include <vector>

#include "session/guarded.h"

namespace kvx {

// Keeps what the session reports to nobody in particular, as its messages.
class FailureLog : public ExceptionSink {
 public:
  std::vector<std::string> failures;
  void HandleException(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      failures.emplace_back(e.what());
    }
  }
};

}  // namespace kvx
