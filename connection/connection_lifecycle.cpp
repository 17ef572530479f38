// Connecting and disconnecting the main window: START, STOP and the one state
// switch between connected and disconnected.
#include <QCoreApplication>
#include <QGroupBox>

#include "app/colors.h"
#include "app/desktop.h"
#include "app/main_window.h"
#include "connection/com_port.h"
#include "panel/register_map.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::Button_polaczClick() {
  if (ui_->ComCombo->currentIndex() >= 0 && !com_port_.Connected()) com_port_.Open();
  if (!com_port_.Connected()) return;
  ShowConnected();
  RegisterAddress = DeviceRegister;
  SendRequest(kReadHoldingRegisters, DeviceRegister, ReadPayload(1));
}

void TMain::Button_rozlaczClick() { Disconnect(); }

void TMain::Disconnect() {
  SetColor(ui_->Edit_logon, ColorRole::Box, clRed);
  ui_->Edit_logon->setText(QStringLiteral("ROZŁĄCZONY"));
  ShowDisconnected();
}

void TMain::ShowConnected() {
  Timer.start();
  ApplyConnectionState(true);
}

void TMain::ShowDisconnected() {
  Timer.stop();
  StopAutoRead();
  ApplyConnectionState(false);
  ClosePort();
  QCoreApplication::processEvents();
}

void TMain::ClosePort() {
  Timer.start();
  // Answers still on their way are received and applied during the wait.
  for (int slice = 0; slice < 10; ++slice) {
    desktop_.Sleep(100);
    QCoreApplication::processEvents();
  }
  // A START during the wait has taken the port over: the close is off, so
  // that the window never shows "POŁĄCZONY" on a closed port.
  if (shown_connected_) return;
  if (com_port_.Connected()) com_port_.Close();
}

void TMain::ApplyConnectionState(bool connected) {
  shown_connected_ = connected;
  ui_->Edit_logon->setText(connected ? QStringLiteral("POŁĄCZONY") : QStringLiteral("ROZŁĄCZONY"));
  SetColor(ui_->Edit_logon, ColorRole::Box, connected ? clLime : clRed);
  for (QGroupBox* group : {ui_->GroupCyfry, ui_->GroupWejscia, ui_->GroupWyjscia, ui_->GroupPk,
                           ui_->GroupSerwis, ui_->GroupOdkurzacz, ui_->GroupDozownik}) {
    group->setEnabled(connected);
  }
  ui_->Button_polacz->setEnabled(!connected);
}

void TMain::LineLost(const QString& message) {
  // The port is already closed; the failure handler reports the loss once
  // and takes the window to the disconnected state.
  throw ComPortError(message.toStdString());
}

}  // namespace kvx
