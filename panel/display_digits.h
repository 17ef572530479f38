#pragma once

#include <QObject>

#include "widgets/stale_look.h"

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
    QComboBox* digit1Box;
    QComboBox* digit2Box;
    QComboBox* digit3Box;
    QLineEdit* displayNumberBox;
    QPushButton* readDisplayButton;
    QPushButton* writeDisplayButton;
  };

  DisplayDigits(GroupHost& host, const Controls& controls);

 private:
  // What the model knows of the display: the value when the unit just gave
  // it, and always whether it is current and whether a request waits.
  void Show(bool value_read);
  void ShowPending(bool pending);
  void ReadDigits();
  void WriteDigits();
  void TakeNumber();
  void FitNumber();

  GroupHost& host_;
  Controls c_;
  StaleLook look_;
  int number_pixels_ = 0;
};

}  // namespace kvx
