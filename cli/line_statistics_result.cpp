/*
 * Renders one LineStatistics twice, as a translated line of text and as a JSON object with fixed
 * English keys. Both forms read the same counts and turn durations into milliseconds through one
 * helper; the text rounds to one decimal, the JSON keeps the fraction. Both break refusals down by
 * exception code.
 */
#include "cli/line_statistics_result.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QStringList>
#include <chrono>

namespace kvx {
namespace {

// Counting in double keeps the fraction: 1500 microseconds give 1.5, where whole milliseconds
// would give 1.
double Milliseconds(LineStatistics::Duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

QString MillisecondsText(LineStatistics::Duration duration) { return QString::number(Milliseconds(duration), 'f', 1); }

}  // namespace

QString LineStatisticsText(const LineStatistics& statistics) {
  // One entry per exception code, put in brackets after the total, as in "4 refused (exception 2:
  // 3, exception 6: 1)"; without refusals the brackets go too.
  QStringList refused;
  for (const auto& [code, count] : statistics.refused())
    refused << QCoreApplication::translate("kvxctl", "exception %1: %2").arg(code).arg(count);
  QString text =
      QCoreApplication::translate(
          "kvxctl", "line: %1 sent, %2 answered, %3 unanswered, %4 refused%5, %6 bad CRC, %7 cut short, %8 echoes")
          .arg(statistics.sent())
          .arg(statistics.answered())
          .arg(statistics.unanswered())
          .arg(statistics.refused_total())
          .arg(refused.isEmpty() ? QString() : QStringLiteral(" (") + refused.join(QStringLiteral(", ")) + ')')
          .arg(statistics.bad_crc())
          .arg(statistics.cut_short())
          .arg(statistics.echoes());
  // Without answer times the text drops this clause, while the JSON form has null.
  if (const std::optional<LineStatistics::AnswerTimes> times = statistics.answer_times()) {
    text +=
        QCoreApplication::translate("kvxctl", "; answer time least %1 ms, median %2 ms, greatest %3 ms")
            .arg(MillisecondsText(times->least), MillisecondsText(times->median), MillisecondsText(times->greatest));
  }
  return text;
}

QJsonObject LineStatisticsObject(const LineStatistics& statistics) {
  QJsonObject refused;
  for (const auto& [code, count] : statistics.refused()) {
    // JSON keys are strings, so exception 2 is found under "2".
    refused.insert(QString::number(code), static_cast<qint64>(count));
  }
  QJsonObject counts{
      {"sent", static_cast<qint64>(statistics.sent())},
      {"answered", static_cast<qint64>(statistics.answered())},
      {"unanswered", static_cast<qint64>(statistics.unanswered())},
      {"refused", refused},
      {"bad_crc", static_cast<qint64>(statistics.bad_crc())},
      {"cut_short", static_cast<qint64>(statistics.cut_short())},
      {"echoes", static_cast<qint64>(statistics.echoes())},
  };
  const std::optional<LineStatistics::AnswerTimes> times = statistics.answer_times();
  // The key is there even when nothing was timed, so that the object has the same keys in every
  // run.
  counts.insert("answer_time_ms", times ? QJsonValue(QJsonObject{{"least", Milliseconds(times->least)},
                                                                 {"median", Milliseconds(times->median)},
                                                                 {"greatest", Milliseconds(times->greatest)}})
                                        : QJsonValue(QJsonValue::Null));
  return QJsonObject{{"statistics", counts}};
}

}  // namespace kvx
