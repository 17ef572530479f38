// "Wejścia", "LEDy Przyciskow" and "Wyjscia": read the inputs, step the LED
// states, switch the outputs, and write them.
#include <QLabel>

#include "app/colors.h"
#include "app/main_window.h"
#include "panel/register_map.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::Button9Click() {
  StopAutoRead();
  RegisterAddress = InputRegister;
  SendRequest(kReadHoldingRegisters, InputRegister, ReadPayload(kOneRegister));
}

void TMain::LedPanelClick(int n) {
  uint8_t& state = LedState[static_cast<size_t>(n - 1)];
  state = static_cast<uint8_t>((state + 1) % 3);
  // The colour steps from the colour the panel has: grey, lime, red, grey.
  QWidget* panel = LedPanels()[static_cast<size_t>(n - 1)];
  const QColor present = ColorOf(panel, ColorRole::Panel);
  if (present == clLime) SetColor(panel, ColorRole::Panel, clRed);
  else if (present == clRed) SetColor(panel, ColorRole::Panel, clGray);
  else if (present == clGray) SetColor(panel, ColorRole::Panel, clLime);
}

std::array<QWidget*, 8> TMain::LedPanels() const {
  return {ui_->P1, ui_->P2, ui_->P3, ui_->P4, ui_->P5, ui_->P6, ui_->P7, ui_->P8};
}

void TMain::Button7Click() {
  StopAutoRead();
  RegisterAddress = LedRegister;
  SendRequest(kWriteMultipleRegisters, LedRegister, WritePayload(LedWord(LedState)));
}

void TMain::OutputPanelClick(uint8_t& output, QWidget* panel) {
  output = output == 0 ? 1 : 0;
  SetColor(panel, ColorRole::Panel, output ? clRed : clLime);
}

void TMain::Button8Click() {
  StopAutoRead();
  RegisterAddress = OutputRegister;
  SendRequest(kWriteMultipleRegisters, OutputRegister,
              WritePayload(OutputWord(OutputPK1 == 1, OutputPK2 == 1, Output12V == 1)));
}

}  // namespace kvx
