#pragma once

#include <QObject>
#include <array>
#include <cstdint>

class QLabel;
class QPushButton;

namespace kvx {

class GroupHost;

// "LEDy Przyciskow" and "Wyjscia": a click on an LED panel steps its state
// grey, green, red; a click on PK1, PK2 or 12V switches that output. Each
// group's "Zapis" writes all of its states at once.
class LedsOutputs : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    std::array<QLabel*, 8> P;  // P1 to P8
    QPushButton* Button7;
    QLabel* PanelPK1;
    QLabel* PanelPK2;
    QLabel* PanelZAL;
    QPushButton* Button8;
  };

  LedsOutputs(GroupHost& host, const Controls& controls);

 private:
  void StepLed(size_t index);
  void WriteLeds();
  void SwitchOutput(bool& output, QLabel* panel);
  void WriteOutputs();

  GroupHost& host_;
  Controls c_;
  std::array<uint8_t, 8> led_state_{};  // 0 off, 1 green, 2 red
  bool pk1_ = false;
  bool pk2_ = false;
  bool v12_ = false;
};

}  // namespace kvx
