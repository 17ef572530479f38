#pragma once

#include <QString>

#include "session/port_open_problem.h"

namespace kvx {

// What to do about a port that would not open, in the window's language:
// the line under the failure in the window's error box.
QString PortOpenHintLine(const PortOpenProblem& problem);

}  // namespace kvx
