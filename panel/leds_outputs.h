#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>

#include "registers/state_reading.h"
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

  // A reading asked for on purpose replaces unwritten changes; one that came
  // along with another read (the automatic reading) does not.
  void ShowLeds(const LedReading& reading, bool asked);
  void ShowOutputs(const OutputReading& reading, bool asked);
  // The unit echoed a write of this word to the group's register.
  void LedsWritten(uint16_t word);
  void OutputsWritten(uint16_t word);
  void MarkStale();

 private:
  // One of the two groups: its "Zapis" and whether it holds changes the
  // unit has not acknowledged.
  struct Group {
    QPushButton* write_button;
    QString write_text;
    StaleLook look;
    bool unwritten = false;
  };

  void StepLed(size_t index);
  void WriteLeds();
  void SwitchOutput(bool& output, QLabel* panel);
  void WriteOutputs();
  uint16_t LedsWord() const;
  uint16_t OutputsWord() const;
  void ShowUnwritten(Group& group, bool unwritten);

  GroupHost& host_;
  Controls c_;
  std::array<uint8_t, 8> led_state_{};  // 0 off, 1 green, 2 red
  bool pk1_ = false;
  bool pk2_ = false;
  bool v12_ = false;
  Group leds_;
  Group outputs_;
};

}  // namespace kvx
