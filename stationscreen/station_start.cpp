/*
 * Turns the typed texts into the options of a station and builds it. Each text is parsed or
 * checked before the station is made, so a bad one ends the call with no station begun. An empty
 * text leaves a default in place.
 */
#include "stationscreen/station_start.h"

#include "station/production_station.h"
#include "station/station_arguments.h"

namespace kvx {

std::unique_ptr<ProductionStation> StationFrom(const StationArguments& arguments, const Timings& timings) {
  UnitOptions unit;
  unit.timings = timings;
  const QStringList ports = CheckedPorts(arguments.ports);
  // front() needs at least one port left by CheckedPorts. The station gets the whole list
  // separately.
  unit.port = ports.front();
  if (!arguments.address.isEmpty()) unit.address = AddressArgument(arguments.address);
  // Falls back to the timings passed in, not to UnitOptions' own default, so that a test's short
  // times hold here too.
  unit.timeout = arguments.timeout.isEmpty() ? timings.answer_time : TimeoutArgument(arguments.timeout);
  StationOptions options;
  options.report_path = arguments.report;
  if (!arguments.count.isEmpty()) options.count = CountArgument(arguments.count, QStringLiteral("--count"));
  CheckForce(arguments.force, !arguments.expected_version.isEmpty());
  if (!arguments.expected_version.isEmpty()) {
    options.verify.expected_version = ExpectedVersionArgument(arguments.expected_version);
  }
  options.verify.force = arguments.force;
  CheckInputsExpect(!arguments.expected_inputs.isEmpty(), arguments.check);
  options.verify.check = arguments.check;
  // Follows check: on the screen the operator answers each end-of-line check.
  options.verify.confirm = arguments.check;
  if (!arguments.expected_inputs.isEmpty()) options.verify.expected_inputs = InputsArgument(arguments.expected_inputs);
  options.verify.verify = true;
  return std::make_unique<ProductionStation>(unit, ports, arguments.file, options);
}

}  // namespace kvx
