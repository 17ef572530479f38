/*
 * Reads a firmware file, checks its bytes and turns either kind of failure into one StationFailure
 * with the path in front, so a caller has one exception type to handle. The read comes first,
 * since the check works on the bytes it gives. Bytes are returned only when the check lists no
 * problem.
 */
#include "station/firmware_check.h"

#include <QCoreApplication>

#include "bootloader/firmware_file.h"
#include "session/firmware_file_reader.h"
#include "station/failure.h"

namespace kvx {
namespace {

QString ProblemText(FirmwareProblem problem, qint64 file_size) {
  switch (problem) {
    case FirmwareProblem::kBadSize:
      return QCoreApplication::translate("station", "the file's size is wrong: %1 B, where %2 to %3 B are allowed")
          .arg(file_size)
          .arg(kFirmwareMinSize)
          .arg(kFirmwareMaxSize);
    case FirmwareProblem::kBadFormat:
      return QCoreApplication::translate("station", "the file's format is wrong");
    case FirmwareProblem::kBadCheckByte:
      return QCoreApplication::translate("station", "the file's CRC is wrong");
    case FirmwareProblem::kNone:
      break;
  }
  return QCoreApplication::translate("station", "not a firmware file");
}

}  // namespace

Bytes ReadCheckedFirmware(const QString& path) {
  FirmwareFileRead file;
  try {
    file = ReadFirmwareFile(path);
  } catch (const FirmwareFileError& e) {
    throw StationFailure(StationExit::kBadSetup, error_code::kBadFile, path + ": " + QString::fromUtf8(e.what()));
  }
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  if (!check.problems.empty()) {
    // The first problem listed is the one told, even when the check found several.
    throw StationFailure(StationExit::kBadSetup, error_code::kBadFile,
                         path + ": " + ProblemText(check.problems.front(), file.size));
  }
  return file.bytes;
}

}  // namespace kvx
