#include "session/open_error_number.h"

#include <cerrno>
#include <cstring>

namespace kvx {
namespace {

// Beyond every error number the C libraries define.
constexpr int kLastErrorNumber = 255;

int NumberOfSystemText(const QString& text) {
  for (int number = 1; number <= kLastErrorNumber; ++number) {
    if (text == QString::fromLocal8Bit(std::strerror(number))) return number;
  }
  return 0;
}

// Failures that Qt words itself, and systems whose texts are not the C library's.
int NumberOfKind(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return ENOENT;
    // Qt's own wording of a permission error is for the lock file that
    // another program holds.
    case QSerialPort::PermissionError:
    case QSerialPort::OpenError:
      return EBUSY;
    case QSerialPort::UnsupportedOperationError:
      return ENOTTY;
    default:
      return EIO;
  }
}

}  // namespace

int OpenErrorNumber(QSerialPort::SerialPortError error, const QString& error_string) {
  const int number = NumberOfSystemText(error_string);
  return number != 0 ? number : NumberOfKind(error);
}

}  // namespace kvx
