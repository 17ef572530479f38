#include "stationscreen/station_start.h"

#include "station/production_station.h"

namespace kvx {

std::unique_ptr<ProductionStation> StationFrom(const StationArguments& arguments, const Timings& timings) {
  UnitOptions unit;
  unit.timings = timings;
  StationSetup setup = StationSetupFrom(arguments, unit);
  setup.options.verify.confirm = setup.options.verify.check;
  return std::make_unique<ProductionStation>(setup.unit, setup.ports, setup.file, setup.options);
}

}  // namespace kvx
