#pragma once

#include <QString>
#include <QStringList>

#include "session/com_port.h"
#include "session/port_open_problem.h"
#include "station/failure.h"

namespace kvx {

// What to do about a port that would not open, in kvxctl's words (its
// commands, not the window's buttons), a line each.
QStringList PortOpenHint(const PortOpenProblem& problem);

// The failure for a port that will not open: the system's error, and the
// hint when there is one.
StationFailure PortOpenFailure(const QString& port_name, const PortOpenError& error);

}  // namespace kvx
