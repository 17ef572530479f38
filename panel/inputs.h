#pragma once

#include <QObject>
#include <array>

#include "widgets/stale_look.h"

class QLabel;
class QPushButton;

namespace kvx {

class GroupHost;

// "Wejścia": "Odczyt" reads the eight inputs and FAB; each panel turns red
// when its input is active and lime when it is not.
class Inputs : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QPushButton* readInputsButton;
    QLabel* fabInputPanel;
    std::array<QLabel*, 8> inputPanels;  // inputPanel1 to inputPanel8
  };

  Inputs(GroupHost& host, const Controls& controls);

 private:
  void ReadInputs();
  // What the model knows of the inputs.
  void Show();

  GroupHost& host_;
  Controls c_;
  StaleLook look_;
};

}  // namespace kvx
