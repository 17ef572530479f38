#include "trafficlog/traffic_log.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include "connection/session.h"
#include "link/traffic_log_line.h"
#include "widgets/colors.h"
#include "widgets/group_host.h"

namespace kvx {

TrafficLog::TrafficLog(GroupHost& host, const Controls& controls) : c_(controls) {
  connect(c_.BoxSerwis, &QCheckBox::clicked, this, Guard(host, [this] { ShowLog(); }));
  connect(c_.Button2, &QPushButton::clicked, this, Guard(host, [this] { ClearLog(); }));
  Session& session = host.session();
  connect(&session, &Session::FrameSent, this,
          Guard<const Bytes&>(host, [this](const Bytes& frame) { LogTraffic(QStringLiteral("TX: "), clRed, frame); }));
  connect(&session, &Session::BytesReceived, this, Guard<const Bytes&>(host, [this](const Bytes& held) {
            LogTraffic(QStringLiteral("RX: "), clBlue, held);
          }));
}

void TrafficLog::LogTraffic(const QString& prefix, const QColor& colour, std::span<const uint8_t> bytes) {
  if (!log_enabled_) return;
  QPlainTextEdit* trm = c_.trm;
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

void TrafficLog::ShowLog() {
  log_enabled_ = c_.BoxSerwis->isChecked();
  c_.Grouptrm->setVisible(log_enabled_);
  if (log_enabled_) c_.trm->clear();
  // The window keeps to its visible groups: it widens for the log.
  c_.Grouptrm->window()->adjustSize();
}

void TrafficLog::ClearLog() { c_.trm->clear(); }

}  // namespace kvx
