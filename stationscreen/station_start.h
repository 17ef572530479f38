#pragma once

#include <memory>

#include "session/timings.h"
#include "station/station_command_line.h"

namespace kvx {

// The station the screen starts from those arguments, as kvxctl station
// would check and start it on the same timings, but for the end-of-line
// check, which the operator confirms on the screen: StationFailure (a bad
// argument, in the station's words) when something is wrong with them.
std::unique_ptr<ProductionStation> StationFrom(const StationArguments& arguments, const Timings& timings);

}  // namespace kvx
