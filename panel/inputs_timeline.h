#pragma once

#include <QWidget>
#include <chrono>
#include <cstddef>
#include <optional>
#include <utility>

#include "locale/local_time.h"

namespace kvx {

class InputsRecorder;

// IN1 to IN8 and FAB as nine lanes over the last minute, the newest at the
// right, each drawn as a logic analyser draws a signal: a level high in its
// lane while the input is active, in the red of the panels of "Wejścia", and
// low while it is not, in their lime, with an edge where it changes. Only
// what was read is drawn: a stretch of readings as a level, a reading alone
// (a single "Odczyt") as a short mark, and where the record has a gap (no
// reading came) the lane is left blank. The time axis shows the clock's
// time every ten seconds. Drawn at the recorder's time, so that it moves on
// whenever it is drawn.
class InputsTimeline : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kShown{60};

  explicit InputsTimeline(QWidget* parent = nullptr);

  // What is drawn; nothing is until it is given.
  void ShowRecorder(const InputsRecorder* recorder);
  // Where the lane (0 is IN1, 8 FAB) has its level for the state given
  // (high for active), for a time this long before the newest.
  QPoint LevelPlace(size_t lane, bool active, std::chrono::milliseconds before_now) const;
  // The local times of the first and the last sample taken within the
  // minute drawn now; none when no sample was.
  std::optional<std::pair<LocalTime, LocalTime>> ShownSamples() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect Plot() const;
  QRect LaneBand(size_t lane) const;
  QRect Level(size_t lane, bool active, int left, int right) const;
  int XOf(std::chrono::milliseconds time, std::chrono::milliseconds now) const;
  void DrawNames(QPainter& painter) const;
  void DrawAxis(QPainter& painter, LocalTime now) const;
  void DrawLanes(QPainter& painter, LocalTime now) const;

  const InputsRecorder* recorder_ = nullptr;
};

}  // namespace kvx
