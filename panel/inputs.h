#pragma once

#include <QObject>
#include <QPointer>
#include <array>

#include "records/inputs_recorder.h"
#include "widgets/stale_look.h"

class QGroupBox;
class QLabel;
class QPoint;
class QPushButton;

namespace kvx {

class GroupHost;
class InputsTimelineWindow;

// "Wejścia": "Odczyt" reads the eight inputs and FAB; each panel turns red
// when its input is active and lime when it is not. Every reading is
// recorded; the group's context menu opens "Przebieg wejść", the inputs
// over time.
class Inputs : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QPushButton* readInputsButton;
    QLabel* fabInputPanel;
    std::array<QLabel*, 8> inputPanels;  // inputPanel1 to inputPanel8
    QGroupBox* inputsGroup;
  };

  // timings: the automatic reading's period, by which readings follow one
  // another; clock: the time the readings are recorded at.
  Inputs(GroupHost& host, const Controls& controls, const Timings& timings, LocalClock clock = SystemLocalClock());
  ~Inputs() override;

 protected:
  // The group's context menu, also while the group is disabled: the record
  // can be looked at and saved after STOP.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ReadInputs();
  // What the model knows of the inputs.
  void Show();
  void ShowContextMenu(const QPoint& at);
  // One window: shown, or raised when it is already.
  void ShowTimeline();

  GroupHost& host_;
  Controls c_;
  StaleLook look_;
  InputsRecorder recorder_;
  // Made on first use; it goes with the main window.
  QPointer<InputsTimelineWindow> timeline_;
};

}  // namespace kvx
