// The 100 ms tick: the acknowledgement countdown of the firmware transfer,
// then the automatic reading of the display every second tick.
#include <QCheckBox>

#include "app/main_window.h"
#include "panel/register_map.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::TimerTimer() {
  if (AckTimer != 0) --AckTimer;

  if (AutoReadTimer != 0) --AutoReadTimer;
  if (AutoReadTimer == 1 && AutoRead == 1) {
    RegisterAddress = DisplayRegister;
    SendRequest(kReadHoldingRegisters, DisplayRegister, ReadPayload(kAutoReadQuantity));
  }
  if (AutoReadTimer == 0 && AutoRead == 1) AutoReadTimer = 2;
}

void TMain::StopAutoRead() {
  // Unticking raises the box's own handler, as a click would.
  ui_->AutoBox->setChecked(false);
  AutoRead = 0;
  AutoReadTimer = 0;
}

void TMain::AutoBoxClick() {
  if (ui_->AutoBox->isChecked()) {
    AutoReadTimer = 0;
    AutoRead = 1;
  } else {
    AutoRead = 0;
  }
}

}  // namespace kvx
