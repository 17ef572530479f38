#pragma once

#include <QSerialPort>
#include <QString>

namespace kvx {

// The system error number behind a failed QSerialPort::open(). Qt keeps no
// error number, only a coarse kind and a text; the text of a system failure
// is the C library's own, so it names the number exactly.
int OpenErrorNumber(QSerialPort::SerialPortError error, const QString& error_string);

}  // namespace kvx
