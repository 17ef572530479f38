#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

#include "link/bytes.h"

namespace kvx {

// The firmware file could not be opened.
class FirmwareFileError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

struct FirmwareFileRead {
  qint64 size = 0;        // the file's length as the system reports it
  Bytes bytes;            // what was read: at most kFirmwareReadLimit bytes
  bool complete = false;  // false when a read failed or found the file shorter than its size
};

// Opens the file, reads it (a longer file only up to kFirmwareReadLimit
// bytes, enough to know that it is too big) and closes it again.
// Throws FirmwareFileError when it cannot be opened.
FirmwareFileRead ReadFirmwareFile(const QString& path);

}  // namespace kvx
