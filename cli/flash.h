#pragma once

#include <QString>
#include <QStringList>

#include "cli/commands.h"
#include "link/bytes.h"

namespace kvx {

class CliRun;
class Output;

// The firmware file, read and checked as the window checks it: the bytes,
// or CliFailure(kExitUsage) saying what is wrong with it.
Bytes ReadCheckedFirmware(const QString& path);

// Updates one unit per port at once, each through the session's updater as
// the window's Start does; one failing unit never stops the others. Tells
// each unit's progress, then prints a line per unit, appends each unit's
// line to the report when one is named, and ends the run with the worst
// result.
void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path,
           const QString& report_path, Output& out);

}  // namespace kvx
