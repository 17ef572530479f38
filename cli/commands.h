#pragma once

#include <QStringList>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "registers/bus_address.h"
#include "station/station_arguments.h"
#include "station/unit_options.h"

namespace kvx {

class CliRun;
class Output;

// The bus addresses a unit can be given and reached at; 0 is the broadcast
// address, which no unit answers from.
inline constexpr int kFirstAddress = BusAddress::kFirstUnit;
inline constexpr int kLastAddress = BusAddress::kLastAccepted;

// Each command checks its arguments (CliFailure when they are bad), starts
// talking to the unit, prints its result through out once it has it and
// ends the run. ListPorts ends at once.
void ListPorts(Output& out);
// what: display, inputs, leds, outputs, device or all.
void ReadCommand(CliRun& run, const UnitOptions& unit, const QString& what, Output& out);
void WriteDisplay(CliRun& run, const UnitOptions& unit, const QString& number, const QString& codes, Output& out);
void SetLeds(CliRun& run, const UnitOptions& unit, const QString& states, Output& out);
void SetOutputs(CliRun& run, const UnitOptions& unit, const QStringList& outputs, Output& out);
void SetMode(CliRun& run, const UnitOptions& unit, const QString& mode, Output& out);
void SetAddress(CliRun& run, const UnitOptions& unit, const QString& address, Output& out);
// With wait, ends once the unit answers again after its restart, at most
// Timings::comeback_limit later.
void ResetUnit(CliRun& run, const UnitOptions& unit, bool wait, Output& out);

// What monitor follows: the display, or the inputs and FAB.
enum class Watched { kDisplay, kInputs };
// From monitor's arguments: none or "display", or "inputs".
std::optional<Watched> WatchedOf(const QStringList& args);
// Reads the unit every 200 ms and prints what is watched when it changes,
// for ever or, when given, for that many readings.
void Monitor(CliRun& run, const UnitOptions& unit, Output& out, Watched watched, long readings);

// Looks for units at the addresses from..to, one read each; prints each that
// answers. Ends with kExitNoAnswer when none did.
void Scan(CliRun& run, const UnitOptions& unit, int from, int to, Output& out);

}  // namespace kvx
