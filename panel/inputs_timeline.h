#pragma once

#include <QWidget>
#include <chrono>
#include <cstddef>

namespace kvx {

class InputsRecorder;

// IN1 to IN8 and FAB as nine lanes over the last minute, the newest at the
// right: a lane is red while its input is active and lime while it is not,
// as the panels of "Wejścia" are; where no reading came it is left blank.
// Drawn at the recorder's time, so that it moves on whenever it is drawn.
class InputsTimeline : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kShown{60};

  explicit InputsTimeline(QWidget* parent = nullptr);

  // What is drawn; nothing is until it is given.
  void ShowRecorder(const InputsRecorder* recorder);
  // Where the lane (0 is IN1, 8 FAB) is drawn for a time this long before
  // the newest: the middle of the lane's height.
  QPoint PlaceOf(size_t lane, std::chrono::milliseconds before_now) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect Plot() const;
  QRect LaneBand(size_t lane) const;
  int XOf(std::chrono::milliseconds time, std::chrono::milliseconds now) const;
  void DrawAxis(QPainter& painter) const;
  void DrawLanes(QPainter& painter) const;

  const InputsRecorder* recorder_ = nullptr;
};

}  // namespace kvx
