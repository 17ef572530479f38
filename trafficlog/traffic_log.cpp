#include "trafficlog/traffic_log.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTime>

#include "link/traffic_log_line.h"
#include "session/session.h"
#include "trafficlog/line_time.h"
#include "trafficlog/save_name.h"
#include "widgets/colors.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {

TrafficLog::TrafficLog(GroupHost& host, const Controls& controls)
    : host_(host), c_(controls), times_(new QAction(tr("Czas"), c_.trafficView)) {
  times_->setCheckable(true);
  connect(times_, &QAction::toggled, this, Guard<bool>(host, [this](bool shown) { ShowTimes(shown); }));
  connect(c_.trafficViewBox, &QCheckBox::clicked, this, Guard(host, [this] { ShowLog(); }));
  connect(c_.clearTrafficButton, &QPushButton::clicked, this, Guard(host, [this] { ClearLog(); }));
  connect(c_.trafficView, &QPlainTextEdit::customContextMenuRequested, this,
          Guard<const QPoint&>(host, [this](const QPoint& position) { ShowContextMenu(position); }));
  // A technician reading back through the log keeps his place. The view
  // lays its lines out as it goes, so that its end can move later than a
  // line is added (lines that wrap once "Czas" lengthens them): following
  // is kept as a state, not judged at each line.
  QScrollBar* scroll = c_.trafficView->verticalScrollBar();
  connect(scroll, &QScrollBar::valueChanged, this,
          [this, scroll](int value) { following_ = value == scroll->maximum(); });
  connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int maximum) {
    // A log cleared or shortened to the place shown is at its end again.
    if (scroll->value() >= maximum) following_ = true;
    if (following_) scroll->setValue(maximum);
  });
  Session& session = host.session();
  connect(&session, &Session::FrameSent, this, Guard<const Bytes&>(host, [this](const Bytes& frame) {
    LogTraffic(QStringLiteral("TX: "), kSentColor, frame);
  }));
  connect(&session, &Session::BytesReceived, this, Guard<const Bytes&>(host, [this](const Bytes& held) {
    LogTraffic(QStringLiteral("RX: "), kReceivedColor, held);
  }));
  // An adapter that hears itself: the frame written, back from the line.
  connect(&session, &Session::EchoReceived, this,
          Guard<const Bytes&>(host, [this](const Bytes& echo) { LogTraffic(tr("ECHO: "), kEchoColor, echo); }));
  connect(&session, &Session::Unanswered, this, Guard<const Bytes&, bool>(host, [this](const Bytes& request, bool) {
    LogTraffic(tr("BRAK ODPOWIEDZI NA: "), kUnansweredColor, request);
  }));
  // A click that never reached the line, as the port went first.
  connect(&session, &Session::NotSent, this, Guard<const Bytes&>(host, [this](const Bytes& request) {
    LogTraffic(tr("NIE WYSŁANO: "), kUnansweredColor, request);
  }));
  // The unit refused: the request, and the exception code it gave.
  connect(&session, &Session::RequestRefused, this,
          Guard<const Bytes&, uint8_t>(host, [this](const Bytes& request, uint8_t exception_code) {
            LogTraffic(tr("ODMOWA: "), kUnansweredColor, request, tr(" (wyjątek %1)").arg(exception_code));
          }));
}

void TrafficLog::LogTraffic(const QString& prefix, const QColor& colour, std::span<const uint8_t> bytes,
                            const QString& suffix) {
  if (!log_enabled_) return;
  QPlainTextEdit* trafficView = c_.trafficView;
  // The focus stays where it is, so that a half-typed box is not applied.
  QTextCharFormat format;
  format.setForeground(colour);
  QTextCursor cursor(trafficView->document());
  cursor.movePosition(QTextCursor::End);
  if (!trafficView->document()->isEmpty()) cursor.insertBlock();
  const QTime logged = QTime::currentTime();
  cursor.block().setUserData(new LineTime(logged));
  const QString time = times_->isChecked() ? LineTimeText(logged) : QString();
  // The prefix may be a translated text; the bytes are plain ASCII.
  cursor.insertText(time + prefix + QString::fromLatin1(TrafficLogLine(bytes)) + suffix, format);
}

void TrafficLog::ShowLog() {
  log_enabled_ = c_.trafficViewBox->isChecked();
  c_.trafficGroup->setVisible(log_enabled_);
  if (log_enabled_) c_.trafficView->clear();
  // The window keeps to its visible groups: it widens for the log.
  c_.trafficGroup->window()->adjustSize();
}

void TrafficLog::ShowTrafficView(bool shown) {
  c_.trafficViewBox->setChecked(shown);
  ShowLog();
}

bool TrafficLog::TrafficViewShown() const { return c_.trafficViewBox->isChecked(); }

void TrafficLog::ClearLog() { c_.trafficView->clear(); }

// Every line shown gets its time, or loses it, in the line's own colour.
void TrafficLog::ShowTimes(bool shown) {
  QTextDocument* document = c_.trafficView->document();
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
    const LineTime* time = LineTimeOf(block);
    if (time == nullptr) continue;
    cursor.setPosition(block.position());
    if (shown) {
      cursor.insertText(LineTimeText(time->Logged()), block.begin().fragment().charFormat());
    } else {
      cursor.setPosition(block.position() + kLineTimeLength, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
    }
  }
  cursor.endEditBlock();
}

std::unique_ptr<QMenu> TrafficLog::ContextMenu() {
  std::unique_ptr<QMenu> menu(c_.trafficView->createStandardContextMenu());
  menu->addSeparator();
  menu->addAction(times_);
  QAction* save = menu->addAction(tr("Zapisz..."));
  connect(save, &QAction::triggered, this, Guard(host_, [this] { SaveLog(); }));
  return menu;
}

void TrafficLog::ShowContextMenu(const QPoint& position) {
  // A scroll area reports the position on its viewport.
  ContextMenu()->exec(c_.trafficView->viewport()->mapToGlobal(position));
}

void TrafficLog::SaveLog() {
  Desktop& desktop = host_.desktop();
  const QString chosen = desktop.ChooseSaveFile(c_.trafficView, tr("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"));
  if (chosen.isEmpty()) return;
  const QString path = WithTextExtension(chosen);
  const QString text = c_.trafficView->toPlainText();
  const QByteArray bytes = text.isEmpty() ? QByteArray() : (text + QLatin1Char('\n')).toUtf8();
  // Written aside and renamed at the end: a failed save leaves an older file
  // under the name whole.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  desktop.ErrorBox(c_.trafficView,
                   tr("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace kvx
