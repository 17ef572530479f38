/*
 * Failed conversions, overflow included, and negative values both throw, so a returned number is
 * never negative.
 */
#include "widgets/convert_error.h"

namespace kvx {

int ParseNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok, 10);
  if (!ok || value < 0) {
    throw NumberConversionError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
  }
  return value;
}

}  // namespace kvx
