/*
 * Packs a QDateTime into UTC milliseconds plus offset, unpacks it again, and writes times as ISO
 * text that carries their offset.
 */
#include "locale/local_time.h"

#include <cstdlib>

namespace kvx {

LocalClock SystemLocalClock() {
  return [] { return QDateTime::currentDateTime(); };
}

LocalTime LocalTimeOf(const QDateTime& time) {
  return {std::chrono::milliseconds(time.toMSecsSinceEpoch()), std::chrono::seconds(time.offsetFromUtc())};
}

// The result keeps a fixed offset, so it prints the same clock time whatever the machine's zone.
QDateTime DateTimeOf(LocalTime time) {
  return QDateTime::fromMSecsSinceEpoch(time.since_epoch.count(), Qt::OffsetFromUTC,
                                        static_cast<int>(time.utc_offset.count()));
}

QString IsoTimeWithOffset(const QDateTime& time) {
  // Qt's own ISO form leaves the offset out of a local time.
  const int offset = time.offsetFromUtc();
  // The sign is added separately below: -12600 seconds give 210 minutes, hence "-03:30".
  const int minutes = std::abs(offset) / 60;
  return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
         QStringLiteral("%1%2:%3")
             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace kvx
