#pragma once

#include <QObject>

#include "registers/response_decision.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace kvx {

class GroupHost;

// "Wyswietlacz": the number on the unit's display and a code for each of its
// three digits, read with "Odczyt" and written with "Zapis". The boxes stay
// silver while a request is outstanding.
class DisplayDigits : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QComboBox* Combo1cyfra;
    QComboBox* Combo2cyfra;
    QComboBox* Combo3cyfra;
    QLineEdit* EditCyfra;
    QPushButton* ButtonCoLed;
    QPushButton* ButtonUstawCyfra;
  };

  DisplayDigits(GroupHost& host, const Controls& controls);

  // A reading of the display register, from any read that asked for it.
  void ShowReading(const DisplayReading& reading);
  void MarkDigitsDone();
  void MarkDigitsPending();

 private:
  void ReadDigits();
  void WriteDigits();
  void TakeNumber();

  GroupHost& host_;
  Controls c_;
};

}  // namespace kvx
