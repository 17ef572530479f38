#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

#include "session/unit_model.h"
#include "widgets/stale_look.h"

class QLabel;
class QPushButton;

namespace kvx {

class GroupHost;

// "LEDy Przyciskow" and "Wyjscia": a click on an LED panel steps its state
// grey, green, red; a click on PK1, PK2 or 12V switches that output. Each
// group's "Zapis" writes all of its states at once. The unit's own states
// are shown as read; a group changed here and not yet written keeps the
// changes, and its "Zapis" says so, until the unit echoes the write or the
// group is read on purpose.
class LedsOutputs : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    std::array<QLabel*, 8> ledPanels;  // ledPanel1 to ledPanel8
    QPushButton* writeLedsButton;
    QLabel* outputPk1Panel;
    QLabel* outputPk2Panel;
    QLabel* output12vPanel;
    QPushButton* writeOutputsButton;
  };

  LedsOutputs(GroupHost& host, const Controls& controls);

 private:
  // One of the two groups: its "Zapis", which says when the group holds
  // changes the unit has not acknowledged, and its look.
  struct Group {
    QPushButton* write_button;
    QString write_text;
    StaleLook look;
  };
  enum class Output { kPk1, kPk2, k12V };

  void StepLed(size_t index);
  void SwitchOutput(Output output, QLabel* panel);
  // What the model knows of the group: the colours when the unit just gave
  // them, and always whether they are current and written.
  void ShowLeds(bool value_read);
  void ShowOutputs(bool value_read);
  void ShowState(Group& group, UnitGroup unit_group);

  GroupHost& host_;
  Controls c_;
  Group leds_;
  Group outputs_;
};

}  // namespace kvx
