#pragma once

#include <QByteArray>

#include "session/qt_bytes.h"
#include "tests/support/hex.h"

namespace kvx {

inline Bytes ToBytes(const QByteArray& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// "01 03 00 64" as the port sends or receives it.
inline QByteArray Wire(const char* hex) { return ToQByteArray(FromHex(hex)); }

}  // namespace kvx
