#pragma once

#include <QJsonObject>
#include <QString>

#include "session/line_statistics.h"

namespace kvx {

// What the line did, as monitor prints it at its end: a line of text, and
// the same counts as a JSON object {"statistics": {...}}.
QString LineStatisticsText(const LineStatistics& statistics);
QJsonObject LineStatisticsObject(const LineStatistics& statistics);

}  // namespace kvx
