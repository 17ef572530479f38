// "Serwis": every frame sent and every receive buffer, in hex, while the
// technician has it switched on.
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextCursor>

#include "app/main_window.h"
#include "link/traffic_log_line.h"
#include "ui_main_window.h"

namespace kvx {

void TMain::LogTraffic(const QString& prefix, const QColor& colour, std::span<const uint8_t> bytes) {
  if (!LogEnabled) return;
  QPlainTextEdit* trm = ui_->trm;
  QTextCharFormat format;
  format.setForeground(colour);
  QTextCursor cursor(trm->document());
  cursor.movePosition(QTextCursor::End);
  if (!trm->document()->isEmpty()) cursor.insertBlock();
  cursor.insertText(QString::fromLatin1(TrafficLogLine(prefix.toStdString(), bytes)), format);
  trm->setFocus();
  trm->moveCursor(QTextCursor::End);
  trm->ensureCursorVisible();
}

void TMain::BoxSerwisClick() {
  LogEnabled = ui_->BoxSerwis->isChecked();
  ui_->Grouptrm->setVisible(LogEnabled);
  if (LogEnabled) ui_->trm->clear();
  adjustSize();
}

void TMain::Button2Click() { ui_->trm->clear(); }

}  // namespace kvx
