/*
 * Fills a window's labels with the figures a connection keeps about its line. ShowCounts reads
 * everything afresh and stores nothing, so the constructor, showEvent and the timer can all call
 * it at any moment. The timer runs only between showEvent and hideEvent, so a hidden window does
 * no periodic work. The connection is held by reference and has to outlive that use.
 */
#include "trafficlog/line_statistics_window.h"

#include <QLocale>
#include <QStringList>
#include <chrono>

#include "session/connection.h"
#include "session/line_account_text.h"
#include "session/line_statistics.h"
#include "ui_line_statistics_window.h"

namespace kvx {
namespace {

constexpr std::chrono::milliseconds kRefreshPeriod{500};

QString Count(uint64_t count) { return QString::number(count); }

// A decimal point whatever the locale, and one digit after it: 12.34 ms reads "12.3".
QString Milliseconds(LineStatistics::Duration duration) {
  return QString::number(LineStatistics::InMilliseconds(duration), 'f', 1);
}

}  // namespace

LineStatisticsWindow::LineStatisticsWindow(const Connection& connection, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::LineStatisticsWindow>()), connection_(connection) {
  ui_->setupUi(this);
  refresh_timer_.setInterval(kRefreshPeriod);
  connect(&refresh_timer_, &QTimer::timeout, this, [this] { ShowCounts(); });
  ShowCounts();
}

// Defined here, where the form's class is complete: the unique_ptr could not delete a type that is
// only declared.
LineStatisticsWindow::~LineStatisticsWindow() = default;

void LineStatisticsWindow::showEvent(QShowEvent* event) {
  // The first tick comes a whole period after start(), so the figures are refreshed now.
  ShowCounts();
  refresh_timer_.start();
  QWidget::showEvent(event);
}

void LineStatisticsWindow::hideEvent(QHideEvent* event) {
  refresh_timer_.stop();
  QWidget::hideEvent(event);
}

void LineStatisticsWindow::ShowCounts() {
  const LineStatistics& statistics = connection_.Statistics();
  ui_->sentValue->setText(Count(statistics.sent()));
  ui_->answeredValue->setText(Count(statistics.answered()));
  ui_->unansweredValue->setText(Count(statistics.unanswered()));
  ui_->lateValue->setText(Count(statistics.late()));
  QStringList by_code;
  for (const auto& [code, count] : statistics.refused()) {
    by_code << tr("wyjątek %1: %2").arg(code).arg(count);
  }
  // A total of 4 with code 2 three times and code 3 once reads "4 (wyjątek 2: 3, wyjątek 3: 1)";
  // without refusals it is a bare "0".
  ui_->refusedValue->setText(by_code.isEmpty() ? Count(0)
                                               : Count(statistics.refused_total()) + QStringLiteral(" (") +
                                                     by_code.join(QStringLiteral(", ")) + QLatin1Char(')'));
  ui_->badCrcValue->setText(Count(statistics.bad_crc()));
  ui_->cutShortValue->setText(Count(statistics.cut_short()));
  ui_->otherAddressValue->setText(Count(statistics.other_address()));
  ui_->mismatchedValue->setText(Count(statistics.mismatched()));
  ui_->echoesValue->setText(Count(statistics.echoes()));
  ui_->setAsideValue->setText(tr("%1 B").arg(statistics.set_aside()));
  const std::optional<LineStatistics::AnswerTimes> times = statistics.answer_times();
  // A dash, not 0 ms, while there are no times to show.
  ui_->answerTimeValue->setText(
      times ? tr("najkrótszy %1 ms, mediana %2 ms, najdłuższy %3 ms")
                  .arg(Milliseconds(times->least), Milliseconds(times->median), Milliseconds(times->greatest))
            : QStringLiteral("—"));
  const std::optional<LineStatistics::Unanswered>& last = statistics.last_unanswered();
  ui_->lastCauseValue->setText(last ? UnansweredText(last->account, last->asked, tr("„Adres:”")) : QStringLiteral("—"));
}

}  // namespace kvx
