/*
 * Tells one LineStatistics in two forms, a translated sentence for people and a JSON object for
 * scripts. The sentence leaves out the parts that have nothing to tell, while the object keeps its
 * keys and puts null or an empty object there. A count added to one form has to be added to the
 * other by hand.
 */
#include "cli/line_statistics_result.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QStringList>
#include <chrono>

#include "session/line_account_text.h"
#include "station/failure_of.h"

namespace kvx {
namespace {

// One decimal: 12.34 ms reads 12.3. The JSON form gives the number without this rounding.
QString MillisecondsText(LineStatistics::Duration duration) {
  return QString::number(LineStatistics::InMilliseconds(duration), 'f', 1);
}

}  // namespace

QString LineStatisticsText(const LineStatistics& statistics) {
  // Code 2 three times and code 4 once become "exception 2: 3, exception 4: 1", put in brackets
  // after the total; with no refusals the brackets go too.
  QStringList refused;
  for (const auto& [code, count] : statistics.refused())
    refused << QCoreApplication::translate("kvxctl", "exception %1: %2").arg(code).arg(count);
  // Each arg() fills the lowest marker left, so the calls must stay in the order of the numbers; a
  // translation may move the markers about.
  QString text =
      QCoreApplication::translate("kvxctl",
                                  "line: %1 sent, %2 answered, %3 unanswered, %4 late, %5 refused%6, %7 bad CRC, %8 "
                                  "cut short, %9 from another address, %10 not fitting, %11 echoes")
          .arg(statistics.sent())
          .arg(statistics.answered())
          .arg(statistics.unanswered())
          .arg(statistics.late())
          .arg(statistics.refused_total())
          .arg(refused.isEmpty() ? QString() : QStringLiteral(" (") + refused.join(QStringLiteral(", ")) + ')')
          .arg(statistics.bad_crc())
          .arg(statistics.cut_short())
          .arg(statistics.other_address())
          .arg(statistics.mismatched())
          .arg(statistics.echoes());
  // Zero is left out of the sentence, but the object below still carries it.
  if (statistics.set_aside() > 0) {
    text += QCoreApplication::translate("kvxctl", "; bytes set aside before the first request: %1")
                .arg(statistics.set_aside());
  }
  if (const std::optional<LineStatistics::AnswerTimes> times = statistics.answer_times()) {
    text +=
        QCoreApplication::translate("kvxctl", "; answer time least %1 ms, median %2 ms, greatest %3 ms")
            .arg(MillisecondsText(times->least), MillisecondsText(times->median), MillisecondsText(times->greatest));
  }
  // Tested as an optional: without an unanswered request the sentence ends before this part.
  if (const auto& last = statistics.last_unanswered()) {
    text += QCoreApplication::translate("kvxctl", "; the last unanswered: %1")
                .arg(UnansweredText(last->account, last->asked, QStringLiteral("--address")));
  }
  return text;
}

QJsonObject LineStatisticsObject(const LineStatistics& statistics) {
  QJsonObject refused;
  for (const auto& [code, count] : statistics.refused()) {
    // JSON keys are strings, so code 2 becomes "2". No total is written; a script adds the values
    // up.
    refused.insert(QString::number(code), static_cast<qint64>(count));
  }
  QJsonObject counts{
      {"sent", static_cast<qint64>(statistics.sent())},
      {"answered", static_cast<qint64>(statistics.answered())},
      {"unanswered", static_cast<qint64>(statistics.unanswered())},
      {"late", static_cast<qint64>(statistics.late())},
      {"refused", refused},
      {"bad_crc", static_cast<qint64>(statistics.bad_crc())},
      {"cut_short", static_cast<qint64>(statistics.cut_short())},
      {"other_address", static_cast<qint64>(statistics.other_address())},
      {"mismatch", static_cast<qint64>(statistics.mismatched())},
      {"echoes", static_cast<qint64>(statistics.echoes())},
      {"set_aside", static_cast<qint64>(statistics.set_aside())},
  };
  const std::optional<LineStatistics::AnswerTimes> times = statistics.answer_times();
  // Null, not zeros, when there are no answer times, so a script cannot take their absence for
  // instant answers.
  counts.insert("answer_time_ms",
                times ? QJsonValue(QJsonObject{{"least", LineStatistics::InMilliseconds(times->least)},
                                               {"median", LineStatistics::InMilliseconds(times->median)},
                                               {"greatest", LineStatistics::InMilliseconds(times->greatest)}})
                      : QJsonValue(QJsonValue::Null));
  const auto& last = statistics.last_unanswered();
  // The address is the one the request asked; the cause is a code, where the sentence has words.
  counts.insert("last_unanswered",
                last ? QJsonValue(QJsonObject{{"cause", QString::fromLatin1(CauseCode(CauseOf(last->account)))},
                                              {"address", last->asked.value()},
                                              {"counts", AccountCounts(last->account)}})
                     : QJsonValue(QJsonValue::Null));
  return QJsonObject{{"statistics", counts}};
}

}  // namespace kvx
