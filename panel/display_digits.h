#pragma once

#include <QObject>

#include "registers/response_decision.h"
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

  // A reading of the display register, from any read that asked for it.
  void ShowReading(const DisplayReading& reading);
  void MarkDigitsDone();
  void MarkDigitsPending();
  // The unit echoed a write of the display: what is shown is what it holds.
  void DigitsWritten();
  void MarkStale();

 private:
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
