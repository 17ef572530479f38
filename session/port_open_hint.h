#pragma once

#include <QString>

namespace kvx {

// What to do about a port that would not open, in the window's language, for
// the system error numbers a technician meets: no permission (13), held by
// another program (16), gone (2). Empty for any other number.
QString PortOpenHint(const QString& port_name, int error_number);

}  // namespace kvx
