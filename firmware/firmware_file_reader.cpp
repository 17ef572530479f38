/*
 * Loads a file into a buffer sized beforehand from its reported length, then trims the buffer to
 * the bytes that really arrived.
 */
#include "firmware/firmware_file_reader.h"

#include <QFile>
#include <algorithm>

#include "firmware/firmware_file.h"

namespace kvx {

FirmwareFileRead ReadFirmwareFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FirmwareFileError(file.errorString().toStdString());

  FirmwareFileRead read;
  read.size = file.size();
  const qint64 wanted = std::clamp<qint64>(read.size, 0, static_cast<qint64>(kFirmwareReadLimit));
  read.bytes.resize(static_cast<size_t>(wanted));
  qint64 got = 0;
  while (got < wanted) {
    const qint64 count = file.read(reinterpret_cast<char*>(read.bytes.data()) + got, wanted - got);
    // A short read goes round again; 0 or -1 ends the loop, keeping the bytes so far with complete
    // false.
    if (count <= 0) break;
    got += count;
  }
  read.bytes.resize(static_cast<size_t>(got));
  read.complete = got == wanted;
  return read;
}

}  // namespace kvx
