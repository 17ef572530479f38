#pragma once

#include <QString>

#include "link/bytes.h"

namespace kvx {

// The firmware file, read and checked as the window checks it: the bytes,
// or StationFailure (kBadSetup) saying what is wrong with it.
Bytes ReadCheckedFirmware(const QString& path);

}  // namespace kvx
