#include "locale/unit_texts.h"

namespace kvx {
namespace {

// The tens and the units digit, the zero kept: 7 -> "07", 1023 -> "23".
QString TensAndUnits(int value) { return QStringLiteral("%1").arg(value % 100, 2, 10, QLatin1Char('0')); }

}  // namespace

QString DisplayNumberText(int number) { return QString::number(number / 100) + TensAndUnits(number); }

QString FirmwareVersionText(uint8_t version) {
  return QString::number(version / 100) + QLatin1Char('.') + TensAndUnits(version);
}

}  // namespace kvx
