#pragma once

#include <QString>
#include <QStringList>

#include <QJsonObject>

#include "cli/commands.h"
#include "link/bytes.h"
#include "session/firmware_updater.h"
#include "station/firmware_check.h"
#include "station/flash_report.h"
#include "station/unit_flash.h"

namespace kvx {

class CliRun;
class Output;

// Updates one unit per port at once, each through the session's updater as
// the window's Start does; one failing unit never stops the others. Tells
// each unit's progress, then prints a line per unit, appends each unit's
// line to the report when one is named, and ends the run with the worst
// result.
struct FlashOptions {
  QString report_path;  // none when empty
  VerifyOptions verify;
};
void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path,
           const FlashOptions& options, Output& out);

// What flash and the station tell alike: the resends ("1 resend"), the
// progress bar, its JSON step, a unit's line (in the report and under
// --json) and its result line; its text tells a failure by why, when given,
// else by the line's message.
QString ResendsText(unsigned resends);
QString FlashBar(const UpdateProgress& p);
QJsonObject FlashStep(const QString& port, const UpdateProgress& p);
void TellFlashResult(Output& out, const FlashRecord& record, const QString& why = {});

}  // namespace kvx
