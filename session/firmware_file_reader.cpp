/*
 * Turns a path into bytes in two steps, opening the file and then filling a buffer sized
 * beforehand from the reported length.
 */
#include "session/firmware_file_reader.h"

#include <QFile>
#include <algorithm>

#include "bootloader/firmware_file.h"

namespace kvx {

FirmwareFileRead ReadFirmwareFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw FirmwareFileError(file.errorString().toStdString());
  const qint64 size = file.size();
  return {size, ReadFirmwareBytes(file, size)};
}

Bytes ReadFirmwareBytes(QIODevice& file, qint64 size) {
  // A negative size becomes 0, giving an empty result without a read.
  const qint64 wanted = std::clamp<qint64>(size, 0, static_cast<qint64>(kFirmwareReadLimit));
  Bytes bytes(static_cast<size_t>(wanted));
  qint64 got = 0;
  // One read may bring less than asked: with 100 wanted and 60 got, the next asks for 40 at offset
  // 60.
  while (got < wanted) {
    const qint64 count = file.read(reinterpret_cast<char*>(bytes.data()) + got, wanted - got);
    if (count < 0) throw FirmwareFileError(file.errorString().toStdString());
    // The file turned out shorter than its size: what was read is no file.
    if (count == 0) throw FirmwareFileError("Read beyond end of file");
    got += count;
  }
  return bytes;
}

}  // namespace kvx
