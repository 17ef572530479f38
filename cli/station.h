#pragma once

#include <QString>
#include <QStringList>

#include "cli/commands.h"
#include "station/station_command_line.h"

namespace kvx {

class CliRun;
class Output;

// A production station: on each port at once, waits for a unit, updates and
// verifies it, tells its result on a line of its own (and in the report),
// and waits until it is unplugged before it takes the next; a unit that runs
// the expected version already is told so and left as it is, unless forced.
// Ends after options.count units, or at Ctrl+C or SIGTERM once the updates
// running then are over; a second one breaks them off, each told as
// interrupted. Then a tally by port. Exit 0 when every unit taken was done
// and verified (or already), 1 when one failed, 2 when a unit's line could
// not be written to the report, 130 when broken off.
void Station(CliRun& run, const StationSetup& setup, Output& out);

}  // namespace kvx
