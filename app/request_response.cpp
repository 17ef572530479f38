// The road of a request and its answer through the main window: framing and
// writing, the receive event, the hand-over of a checked frame, and applying
// it to the controls.
#include <QCoreApplication>
#include <variant>

#include "app/colors.h"
#include "app/main_window.h"
#include "connection/com_port.h"
#include "connection/qt_bytes.h"
#include "link/request_frame.h"
#include "panel/number_box.h"
#include "panel/response_decision.h"
#include "ui_main_window.h"

namespace kvx {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

}  // namespace

void TMain::SendRequest(uint8_t function_code, uint16_t /*register_address*/, const Bytes& payload) {
  // Only bytes that arrive from now on can answer this request.
  receiver_.Reset();
  latest_request_ = LatestRequestOf(function_code, RegisterAddress, payload);
  const Bytes frame = BuildRequestFrame(SlaveAddress, function_code, RegisterAddress, payload);
  com_port_.WriteStr(ToQByteArray(frame));
  LogTraffic(QStringLiteral("TX: "), clRed, frame);
  QCoreApplication::processEvents();
}

void TMain::ComPortRxChar(int count) {
  receiver_.SetLastRxChar('.');
  const QByteArray chunk = com_port_.ReadStr(count);
  receiver_.Append(AsBytes(chunk));
  LogTraffic(QStringLiteral("RX: "), clBlue, receiver_.RxBuffer());
  QCoreApplication::processEvents();
  ParseResponse();
}

void TMain::ParseResponse() {
  // One chunk may bring more than one answer.
  while (std::optional<Response> response = receiver_.ParseResponse(SlaveAddress)) {
    HandleResponse(response->function_code, response->data);
  }
}

void TMain::HandleResponse(uint8_t function_code, std::span<const uint8_t> data) {
  Ui::TMain& ui = *ui_;
  std::visit(
      Overloaded{
          [](const NoAction&) {},
          [&](const DisplayReading& reading) {
            ui.Combo1cyfra->setCurrentIndex(reading.digit_codes[0]);
            ui.Combo2cyfra->setCurrentIndex(reading.digit_codes[1]);
            ui.Combo3cyfra->setCurrentIndex(reading.digit_codes[2]);
            // 1000 to 1023 show four digits in a box that takes three from the keyboard.
            ShowWhole(ui.EditCyfra, QString::fromStdString(reading.number_text));
            MarkDigitsDone();
          },
          [&](const InputReading& reading) {
            SetColor(ui.PanelFAB, ColorRole::Panel, reading.fab_active ? clRed : clLime);
            QWidget* const inputs[] = {ui.IN1, ui.IN2, ui.IN3, ui.IN4, ui.IN5, ui.IN6, ui.IN7, ui.IN8};
            for (size_t n = 0; n < 8; ++n) {
              SetColor(inputs[n], ColorRole::Panel, reading.input_active[n] ? clRed : clLime);
            }
          },
          [&](const DeviceReading& reading) {
            FirmwareVersion = QString::fromStdString(reading.firmware_version);
            ui.Labelfirmware->setText(FirmwareVersion);
            // A mode the list does not have leaves the box with no item.
            ui.ComboTryb->setCurrentIndex(reading.mode_index < ui.ComboTryb->count() ? reading.mode_index : -1);
          },
          [&](const DigitsDone&) { MarkDigitsDone(); },
      },
      DecideResponse(function_code, data, latest_request_));
  QCoreApplication::processEvents();
}

void TMain::MarkDigitsDone() {
  SetColor(ui_->Combo1cyfra, ColorRole::Box, clWindow());
  SetColor(ui_->Combo2cyfra, ColorRole::Box, clWindow());
  SetColor(ui_->Combo3cyfra, ColorRole::Box, clWindow());
  SetColor(ui_->EditCyfra, ColorRole::Box, clBtnFace());
}

void TMain::MarkDigitsPending() {
  for (QWidget* box : {static_cast<QWidget*>(ui_->Combo1cyfra), static_cast<QWidget*>(ui_->Combo2cyfra),
                       static_cast<QWidget*>(ui_->Combo3cyfra), static_cast<QWidget*>(ui_->EditCyfra)}) {
    SetColor(box, ColorRole::Box, clSilver);
  }
}

}  // namespace kvx
