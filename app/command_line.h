#pragma once

#include <QStringList>
#include <optional>

#include "app/language.h"
#include "stationscreen/station_start.h"

namespace kvx {

// What the command line asks of the window.
struct CommandLine {
  std::optional<Language> language;  // --lang pl|en
  // --station FILE and its options: the station screen instead of the
  // window; with no --port (or --station-form) its start form first.
  std::optional<StationArguments> station;
  bool station_form = false;
};

// Reads the program's arguments (its name first) and answers --help and
// --version, which print and end the program, as a bad option does with its
// error. Needs no window system; Qt's own options (-platform, -style ...)
// are let through for QApplication. The program is named first (its help
// and version tell the name).
CommandLine ReadCommandLine(const QStringList& arguments);

}  // namespace kvx
