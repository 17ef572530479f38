#include "session/line_account_text.h"

#include <QCoreApplication>

#include "session/line_statistics.h"

namespace kvx {
namespace {

// What to check when bytes came that made no good answer: the line itself.
QString LineAdvice() {
  return QCoreApplication::translate("LineAccount",
                                     "check the line's speed (115200 8N1), its termination and noise on the wires");
}

// How long the late answer took, as the statistics show times.
QString LateMilliseconds(const LineAccount& account) {
  return QString::number(LineStatistics::InMilliseconds(account.took.value_or(LineAccount::Duration(0))), 'f', 1);
}

}  // namespace

QString UnansweredText(const LineAccount& account, BusAddress asked, const QString& address_setting) {
  const QString attempts = QString::number(account.written);
  switch (CauseOf(account)) {
    case SilenceCause::kSilent:
      return QCoreApplication::translate(
                 "LineAccount",
                 "nothing came back from address %1 (attempts: %2): check the address, the port, the unit's power and "
                 "the A and B wires")
          .arg(asked.value())
          .arg(attempts);
    case SilenceCause::kGarbled:
      if (account.bad_crc == 0) {
        return QCoreApplication::translate("LineAccount",
                                           "bytes came back but made no answer (bytes: %1, attempts: %2): %3")
            .arg(account.bytes)
            .arg(attempts, LineAdvice());
      }
      return QCoreApplication::translate(
                 "LineAccount", "answers came back but failed their check (bad CRC: %1, attempts: %2, bytes: %3): %4")
          .arg(account.bad_crc)
          .arg(attempts)
          .arg(account.bytes)
          .arg(LineAdvice());
    case SilenceCause::kOtherAddress:
      return QCoreApplication::translate(
                 "LineAccount",
                 "the unit at address %1 answered (asked: %2): two units may share an address, or %3 is wrong")
          .arg(account.other_address_seen)
          .arg(asked.value())
          .arg(address_setting);
    case SilenceCause::kEchoOnly:
      return QCoreApplication::translate(
                 "LineAccount",
                 "only the adapter's echo came back (attempts: %1): the unit does not answer; check the address, the "
                 "unit's power and the A and B wires")
          .arg(attempts);
    case SilenceCause::kCutShort:
      return QCoreApplication::translate(
                 "LineAccount",
                 "answers came back cut short (bytes of the last: %1, attempts: %2): check the A and B wires, the "
                 "unit's power, and that the answer time is long enough for the line")
          .arg(account.held)
          .arg(attempts);
    case SilenceCause::kMismatch:
      return QCoreApplication::translate(
                 "LineAccount",
                 "the unit answered, but not this request (frames: %1): another program may be asking on the same "
                 "line, or the unit's firmware does not know the request")
          .arg(account.mismatch + account.other_function);
    case SilenceCause::kLate:
      return QCoreApplication::translate("LineAccount",
                                         "the unit at address %1 answered, but late: after %2 ms; a longer answer time "
                                         "would take its answers in time")
          .arg(asked.value())
          .arg(LateMilliseconds(account));
  }
  return {};
}

QString UnansweredNote(const LineAccount& account) {
  switch (CauseOf(account)) {
    case SilenceCause::kSilent:
      return QCoreApplication::translate("LineAccount", "nothing came back");
    case SilenceCause::kGarbled:
      if (account.bad_crc == 0)
        return QCoreApplication::translate("LineAccount", "bytes without an answer: %1").arg(account.bytes);
      return QCoreApplication::translate("LineAccount", "bad CRC: %1").arg(account.bad_crc);
    case SilenceCause::kOtherAddress:
      return QCoreApplication::translate("LineAccount", "answer from address %1").arg(account.other_address_seen);
    case SilenceCause::kEchoOnly:
      return QCoreApplication::translate("LineAccount", "echo only");
    case SilenceCause::kCutShort:
      return QCoreApplication::translate("LineAccount", "cut short, bytes: %1").arg(account.held);
    case SilenceCause::kMismatch:
      return QCoreApplication::translate("LineAccount", "does not fit the request: %1")
          .arg(account.mismatch + account.other_function);
    case SilenceCause::kLate:
      return QCoreApplication::translate("LineAccount", "late: %1 ms").arg(LateMilliseconds(account));
  }
  return {};
}

}  // namespace kvx
