#include "panel/inputs_timeline.h"

#include <QPainter>
#include <algorithm>
#include <iterator>

#include "records/inputs_recorder.h"
#include "widgets/colors.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

// Room for the lane names on the left and the clock times under the lanes.
constexpr int kNameWidth = 36;
constexpr int kAxisHeight = 18;
constexpr int kMargin = 6;
// Between two lanes, so that each reads apart.
constexpr int kLaneGap = 3;
// How thick a level is drawn: plain to see in lime on white as well.
constexpr int kLevelThickness = 3;
// How wide the mark of a stretch's last reading is: as wide as a level is
// thick, so that a reading alone is seen as well.
constexpr int kMarkWidth = kLevelThickness;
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

// The level from left up to right: low at the bottom of the lane's band,
// high a third of the band below its top, so that a high level stands
// apart from the low one of the lane above.
QRect InputsTimeline::Level(size_t lane, bool active, int left, int right) const {
  const QRect band = LaneBand(lane);
  const int top = active ? band.top() + band.height() / 3 : band.bottom() - kLevelThickness + 1;
  return QRect(QPoint(left, top), QPoint(std::max(left, right - 1), top + kLevelThickness - 1));
}

int InputsTimeline::XOf(milliseconds time, milliseconds now) const {
  const QRect plot = Plot();
  const milliseconds shown = kShown;
  const milliseconds from_start = std::clamp(time - (now - shown), milliseconds(0), shown);
  return plot.left() + static_cast<int>(static_cast<long long>(plot.width()) * from_start.count() / shown.count());
}

QPoint InputsTimeline::LevelPlace(size_t lane, bool active, milliseconds before_now) const {
  const milliseconds now = kShown;  // any time will do: the place is relative
  const int x = XOf(now - before_now, now);
  return Level(lane, active, x, x + 1).center();
}

std::optional<std::pair<LocalTime, LocalTime>> InputsTimeline::ShownSamples() const {
  if (recorder_ == nullptr) return std::nullopt;
  const milliseconds now = recorder_->Now().since_epoch;
  std::optional<std::pair<LocalTime, LocalTime>> shown;
  for (const InputsSample& sample : recorder_->record().samples()) {
    if (sample.time() < now - kShown || sample.time() > now) continue;
    if (!shown) shown.emplace(sample.local_time(), sample.local_time());
    shown->second = sample.local_time();
  }
  return shown;
}

void InputsTimeline::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.fillRect(Plot(), kPlotColor);
  DrawNames(painter);
  if (recorder_ == nullptr) return;
  const LocalTime now = recorder_->Now();
  DrawAxis(painter, now);
  DrawLanes(painter, now);
}

void InputsTimeline::DrawNames(QPainter& painter) const {
  painter.setPen(palette().color(QPalette::WindowText));
  for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
    const QRect band = LaneBand(lane);
    painter.drawText(QRect(0, band.top(), kNameWidth - 4, band.height()), Qt::AlignRight | Qt::AlignVCenter,
                     LaneName(lane));
  }
}

// A line at every ten seconds of the clock, with the clock's time under it;
// a time that would run into the one before is left out.
void InputsTimeline::DrawAxis(QPainter& painter, LocalTime now) const {
  const QRect plot = Plot();
  const milliseconds tick_every = kTickEvery;
  const milliseconds first_tick = (now.since_epoch - kShown + tick_every - milliseconds(1)) / tick_every * tick_every;
  int free_from = 0;
  for (milliseconds tick = first_tick; tick <= now.since_epoch; tick += tick_every) {
    const int x = XOf(tick, now.since_epoch);
    painter.setPen(kGridColor);
    painter.drawLine(x, plot.top(), x, plot.bottom());
    const QString clock = DateTimeOf({tick, now.utc_offset}).toString(QStringLiteral("HH:mm:ss"));
    const int text_width = fontMetrics().horizontalAdvance(clock);
    const int left = std::clamp(x - text_width / 2, 0, width() - text_width);
    if (left < free_from) continue;
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(left, plot.bottom() + 2 + fontMetrics().ascent(), clock);
    free_from = left + text_width + fontMetrics().horizontalAdvance(QLatin1Char(' '));
  }
}

// A reading followed by another holds until it, with an edge where a lane
// changes between them; a reading followed by a gap, or by nothing yet, is
// where its stretch ends: a short mark there, so that a reading alone shows
// as the point it is. The record puts the gaps where readings stopped
// coming; a gap holds nothing.
void InputsTimeline::DrawLanes(QPainter& painter, LocalTime now_at) const {
  const auto& samples = recorder_->record().samples();
  const milliseconds now = now_at.since_epoch;
  const milliseconds shown_from = now - kShown;
  painter.save();
  painter.setClipRect(Plot());
  // From the last sample before the minute shown: its level may reach into it.
  auto sample = std::partition_point(samples.begin(), samples.end(),
                                     [shown_from](const InputsSample& s) { return s.time() < shown_from; });
  if (sample != samples.begin()) --sample;
  for (; sample != samples.end() && sample->time() <= now; ++sample) {
    if (sample->IsGap()) continue;
    const auto next = std::next(sample);
    const bool held = next != samples.end() && !next->IsGap();
    const int left = XOf(sample->time(), now);
    for (size_t lane = 0; lane < InputsSample::kLanes; ++lane) {
      const bool active = sample->Active(lane);
      const QColor color = active ? kOnColor : kOffColor;
      if (!held) {
        const int mark_left = left - kMarkWidth / 2;
        if (sample->time() >= shown_from)
          painter.fillRect(Level(lane, active, mark_left, mark_left + kMarkWidth), color);
        continue;
      }
      const int right = XOf(next->time(), now);
      painter.fillRect(Level(lane, active, left, right), color);
      if (next->time() <= now && next->Active(lane) != active) {
        const QRect edge = Level(lane, true, right - 1, right).united(Level(lane, false, right - 1, right));
        painter.fillRect(edge, palette().color(QPalette::WindowText));
      }
    }
  }
  painter.restore();
}

}  // namespace kvx
