#pragma once

#include <QCoreApplication>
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

// Names the program, reads its options and answers --help and --version,
// which print and end the program, as a bad option does with its error.
// Needs no window system; Qt's own options (-platform, -style ...) are let
// through for QApplication.
CommandLine ReadCommandLine(const QCoreApplication& app);

}  // namespace kvx
