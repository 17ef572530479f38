// "Wyswietlacz": read and write the number and the three digit codes.
#include <QComboBox>
#include <QLineEdit>

#include "app/convert_error.h"
#include "app/main_window.h"
#include "panel/item_index.h"
#include "panel/number_box.h"
#include "panel/register_map.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::ButtonCoLedClick() {
  StopAutoRead();
  MarkDigitsPending();
  RegisterAddress = DisplayRegister;
  SendRequest(kReadHoldingRegisters, DisplayRegister, ReadPayload(kOneRegister));
}

void TMain::ButtonUstawCyfraClick() {
  StopAutoRead();
  MarkDigitsPending();
  const int number = StrToInt(ui_->EditCyfra->text());
  const uint16_t word = DisplayWord(number, ItemIndex(ui_->Combo1cyfra), ItemIndex(ui_->Combo2cyfra),
                                    ItemIndex(ui_->Combo3cyfra));
  RegisterAddress = DisplayRegister;
  SendRequest(kWriteMultipleRegisters, DisplayRegister, WritePayload(word));
}

void TMain::EditCyfraExit() {
  // No cap here: the three-character limit keeps typed numbers at 999.
  ApplyNumberBoxExit(ui_->EditCyfra, QStringLiteral("1"), false);
}

}  // namespace kvx
