#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

#include "link/bytes.h"

class QIODevice;

namespace kvx {

// The firmware file could not be opened, or not read to its end.
class FirmwareFileError : public std::runtime_error {
 public:
  using runtime_error::runtime_error;
};

struct FirmwareFileRead {
  qint64 size = 0;  // the file's length as the system reports it
  Bytes bytes;      // the whole file, or its first kFirmwareReadLimit bytes
};

// Opens the file, reads it (a longer file only up to kFirmwareReadLimit
// bytes, enough to know that it is too big) and closes it again. Throws
// FirmwareFileError when it cannot be opened or a read fails part-way.
FirmwareFileRead ReadFirmwareFile(const QString& path);

// The reading itself, from a device already open: size bytes, or the read
// limit. Throws FirmwareFileError when fewer can be read.
Bytes ReadFirmwareBytes(QIODevice& file, qint64 size);

}  // namespace kvx
