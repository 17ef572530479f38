#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <functional>

namespace kvx {

// A moment as the tool tells it to the technician: milliseconds since 1970
// (UTC), and the offset of the local time from UTC at that moment.
struct LocalTime {
  std::chrono::milliseconds since_epoch{0};
  std::chrono::seconds utc_offset{0};
};

// The local date and time now. Tests pass their own, so that minutes pass
// at once and the texts do not depend on the machine's time zone.
using LocalClock = std::function<QDateTime()>;
LocalClock SystemLocalClock();

LocalTime LocalTimeOf(const QDateTime& time);
// At the moment's own offset.
QDateTime DateTimeOf(LocalTime time);

// "2026-12-17T13:05:09.123+01:00": ISO 8601 to the millisecond, with the
// offset from UTC of the time given.
QString IsoTimeWithOffset(const QDateTime& time);

}  // namespace kvx
