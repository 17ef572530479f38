#pragma once

#include <memory>
#include <string>

#include "sim/pseudo_terminal.h"

namespace kvx {

// A pseudo-terminal, or nullptr and the reason, so that a test that needs
// one can skip itself saying why.
inline std::unique_ptr<sim::PseudoTerminal> TryPseudoTerminal(std::string& why_not) {
  try {
    return std::make_unique<sim::PseudoTerminal>();
  } catch (const std::exception& failure) {
    why_not = std::string("no pseudo-terminal here: ") + failure.what();
    return nullptr;
  }
}

}  // namespace kvx
