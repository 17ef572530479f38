#pragma once

#include <QString>
#include <QStringList>

namespace kvx {

// Short names for ports shown side by side (a station's status): what tells
// them apart, not the whole path. /dev/ttyUSB0 is ttyUSB0, /dev/pts/3 is
// pts/3, tcp://10.0.0.5:4001 is 10.0.0.5:4001; several long names, such as
// those under /dev/serial/by-path, keep the part where they differ, and
// what is still long keeps its end. Names that the labels would no longer
// tell apart keep their whole names.
QStringList ShortPortLabels(const QStringList& names);

}  // namespace kvx
