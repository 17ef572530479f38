#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "session/timings.h"

namespace kvx {

class ProductionStation;

// A station as it is asked for, in the words typed: on kvx's command line
// (kvx --station FILE --port P ...) or in the station's start form. Empty
// texts are options not given.
struct StationArguments {
  QString file;
  QStringList ports;
  QString address;
  QString timeout;
  QString count;
  QString report;
  QString expected_version;
  bool force = false;
  // The end-of-line check, confirmed by the operator on the screen.
  bool check = false;
  QString expected_inputs;
};

// The station those arguments ask for, checked by kvxctl station's rules,
// its file read and its report opened: StationFailure (bad usage, in kvxctl's
// words) when something is wrong with them.
std::unique_ptr<ProductionStation> StationFrom(const StationArguments& arguments, const Timings& timings);

}  // namespace kvx
