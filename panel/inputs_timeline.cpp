#include "panel/inputs_timeline.h"

#include <QPainter>
#include <algorithm>

#include "session/inputs_recorder.h"
#include "widgets/colors.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

// Room for the lane names on the left and the seconds under the lanes.
constexpr int kNameWidth = 36;
constexpr int kAxisHeight = 18;
constexpr int kMargin = 6;
// Between two lanes, so that each reads apart.
constexpr int kLaneGap = 3;
constexpr std::chrono::seconds kTickEvery{10};

const QColor kPlotColor{0xFF, 0xFF, 0xFF};
const QColor kGridColor{0xD0, 0xD0, 0xD0};

QString LaneName(size_t lane) { return lane < 8 ? QStringLiteral("IN%1").arg(lane + 1) : QStringLiteral("FAB"); }

}  // namespace

InputsTimeline::InputsTimeline(QWidget* parent) : QWidget(parent) {}

void InputsTimeline::ShowRecorder(const InputsRecorder* recorder) {
  recorder_ = recorder;
  update();
}

QSize InputsTimeline::sizeHint() const { return {600, 240}; }

QRect InputsTimeline::Plot() const {
  return QRect(QPoint(kNameWidth, kMargin), QPoint(width() - kMargin - 1, height() - kAxisHeight - 1));
}

QRect InputsTimeline::LaneBand(size_t lane) const {
  const QRect plot = Plot();
  const int lanes = static_cast<int>(InputsSample::kLanes);
  const int n = static_cast<int>(lane);
  const int top = plot.top() + plot.height() * n / lanes;
  const int bottom = plot.top() + plot.height() * (n + 1) / lanes - kLaneGap;
  return QRect(QPoint(plot.left(), top), QPoint(plot.right(), std::max(top, bottom)));
}

int InputsTimeline::XOf(milliseconds time, milliseconds now) const {
  const QRect plot = Plot();
  const milliseconds shown = kShown;
  const milliseconds from_start = std::clamp(time - (now - shown), milliseconds(0), shown);
  return plot.left() + static_cast<int>(static_cast<long long>(plot.width()) * from_start.count() / shown.count());
}

QPoint InputsTimeline::PlaceOf(size_t lane, milliseconds before_now) const {
  const QRect band = LaneBand(lane);
  const milliseconds now = kShown;  // any time will do: the place is relative
  return {XOf(now - before_now, now), band.center().y()};
}

void InputsTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(Plot(), kPlotColor);
  DrawAxis(painter);
  if (recorder_ != nullptr) DrawLanes(painter);
}

// A line every ten seconds, with the seconds before now under it.
void InputsTimeline::DrawAxis(QPainter& painter) const {
  const QRect plot = Plot();
  const milliseconds now = kShown;
  painter.setPen(palette().color(QPalette::WindowText));
  for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
    const QRect band = LaneBand(lane);
    painter.drawText(QRect(0, band.top(), kNameWidth - 4, band.height()), Qt::AlignRight | Qt::AlignVCenter,
                     LaneName(lane));
  }
  for (milliseconds before{0}; before <= kShown; before += kTickEvery) {
    const int x = XOf(now - before, now);
    painter.setPen(kGridColor);
    painter.drawLine(x, plot.top(), x, plot.bottom());
    painter.setPen(palette().color(QPalette::WindowText));
    const QString seconds =
        before.count() == 0 ? QStringLiteral("0 s") : QStringLiteral("-%1 s").arg(before.count() / 1000);
    const int text_width = fontMetrics().horizontalAdvance(seconds);
    const int left = std::clamp(x - text_width / 2, 0, width() - text_width);
    painter.drawText(QRect(left, plot.bottom() + 2, text_width, kAxisHeight - 2), Qt::AlignCenter, seconds);
  }
}

// Each reading holds until the next sample, the newest until now; a gap
// holds nothing.
void InputsTimeline::DrawLanes(QPainter& painter) const {
  const auto& samples = recorder_->record().samples();
  const milliseconds now = recorder_->Now();
  const milliseconds shown_from = now - kShown;
  milliseconds until = now;
  for (auto sample = samples.rbegin(); sample != samples.rend(); ++sample) {
    if (until <= shown_from) break;
    const milliseconds from = sample->time();
    if (!sample->IsGap() && from < now) {
      const int left = XOf(from, now);
      const int right = XOf(until, now);
      for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
        const QRect band = LaneBand(lane);
        painter.fillRect(QRect(QPoint(left, band.top()), QPoint(std::max(left, right - 1), band.bottom())),
                         sample->Active(lane) ? kOnColor : kOffColor);
      }
    }
    until = std::min(until, from);
  }
}

}  // namespace kvx
