#pragma once

#include <QByteArray>
#include <cstdint>
#include <span>

namespace kvx {

// Bytes cross between the core and the serial port here, and only here.
inline QByteArray ToQByteArray(std::span<const uint8_t> bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline std::span<const uint8_t> AsBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())};
}

}  // namespace kvx
