#include "trafficlog/traffic_log.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>

#include "session/connection.h"
#include "session/trace_file.h"
#include "session/traffic_line.h"
#include "trafficlog/line_statistics_window.h"
#include "trafficlog/line_time.h"
#include "widgets/colors.h"
#include "widgets/desktop.h"
#include "widgets/focus_frame.h"
#include "widgets/group_host.h"
#include "widgets/widget_events.h"

namespace kvx {

namespace {

QColor ColourOf(TrafficKind kind) {
  switch (kind) {
    case TrafficKind::kSent:
      return kSentColor;
    case TrafficKind::kReceived:
      return kReceivedColor;
    case TrafficKind::kEcho:
    case TrafficKind::kSetAside:
      return kEchoColor;
    case TrafficKind::kUnanswered:
    case TrafficKind::kNotSent:
    case TrafficKind::kRefused:
      break;
  }
  return kUnansweredColor;
}

}  // namespace

TrafficLog::TrafficLog(GroupHost& host, const Controls& controls)
    : host_(host),
      c_(controls),
      screen_fit_(c_.trafficGroup, c_.trafficView, c_.clearTrafficButton),
      times_(new QAction(tr("Czas"), c_.trafficView)),
      record_(new QAction(tr("Zapisuj do pliku..."), c_.trafficView)) {
  times_->setCheckable(true);
  connect(times_, &QAction::toggled, this, Guard<bool>(host, [this](bool shown) { ShowTimes(shown); }));
  connect(c_.trafficViewBox, &QCheckBox::clicked, this, Guard(host, [this] { ShowLog(); }));
  connect(c_.clearTrafficButton, &QPushButton::clicked, this, Guard(host, [this] { ClearLog(); }));
  // A scroll area reports the position on its viewport.
  connect(c_.trafficView, &QPlainTextEdit::customContextMenuRequested, this,
          Guard<const QPoint&>(host, [this](const QPoint& position) {
            ShowContextMenu(c_.trafficView->viewport()->mapToGlobal(position));
          }));
  // Its style draws no focus on a text view, and Tab reaches it.
  new FocusFrame(c_.trafficView);
  new MenuKeyHook(c_.trafficView, Guard<const QPoint&>(host, [this](const QPoint& at) { ShowContextMenu(at); }));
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
  connect(&host.connection(), &Connection::Traffic, this,
          Guard<const TrafficEvent&>(host, [this](const TrafficEvent& event) { ShowTraffic(event); }));
  record_->setCheckable(true);
  connect(record_, &QAction::toggled, this, Guard<bool>(host, [this](bool on) { Record(on); }));
}

TrafficWords TrafficLog::Words() {
  // An adapter that hears itself: the frame written, back from the line.
  // A click that never reached the line, as the port went first. The unit
  // refused: the request, and the exception code it gave. What a fresh
  // connection heard before its first request, which answers nothing asked.
  return TrafficWords{tr("ECHO: "),   tr("BRAK ODPOWIEDZI NA: "), tr("NIE WYSŁANO: "),
                      tr("ODMOWA: "), tr(" (wyjątek %1)"),        tr("POMINIĘTE PRZED PIERWSZYM ZAPYTANIEM: ")};
}

void TrafficLog::ShowTraffic(const TrafficEvent& event) {
  if (!log_enabled_) return;
  QTextDocument* document = c_.trafficView->document();
  // The focus stays where it is, so that a half-typed box is not applied.
  QTextCharFormat format;
  format.setForeground(ColourOf(event.kind));
  QTextCursor cursor(document);
  cursor.movePosition(QTextCursor::End);
  if (!document->isEmpty()) cursor.insertBlock();
  cursor.block().setUserData(new LineTime(event.time));
  const QString time = times_->isChecked() ? LineTimeText(event.time) : QString();
  cursor.insertText(time + TrafficLineText(event, words_), format);
}

void TrafficLog::ShowLog() {
  log_enabled_ = c_.trafficViewBox->isChecked();
  c_.trafficGroup->setVisible(log_enabled_);
  if (log_enabled_) {
    c_.trafficView->clear();
    screen_fit_.Fit();
  }
  // The window keeps to its visible groups: it widens for the log, within
  // its screen.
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
  menu->addAction(record_);
  QAction* statistics = menu->addAction(tr("Statystyka łącza"));
  connect(statistics, &QAction::triggered, this, Guard(host_, [this] { ShowStatistics(); }));
  return menu;
}

void TrafficLog::ShowContextMenu(const QPoint& at) {
  QMenu* menu = ContextMenu().release();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(at);
}

void TrafficLog::ShowStatistics() {
  if (statistics_window_.isNull()) {
    statistics_window_ = new LineStatisticsWindow(host_.connection(), c_.trafficGroup->window());
  }
  statistics_window_->show();
  statistics_window_->raise();
  statistics_window_->activateWindow();
}

QString TrafficLog::ChooseTextFile() {
  return host_.desktop().ChooseSaveFile(c_.trafficView, tr("Pliki tekstowe (*.txt);;Wszystkie pliki (*)"),
                                        QStringLiteral("txt"));
}

QString TrafficLog::ChooseRecordingFile() {
  // The name's extension says what is written: text, or a capture for
  // Wireshark.
  return host_.desktop().ChooseSaveFile(c_.trafficView,
                                        tr("Tekst (*.txt);;Przechwycenie pcapng (*.pcapng);;Przechwycenie pcap "
                                           "(*.pcap);;Wszystkie pliki (*)"),
                                        QStringLiteral("txt"));
}

void TrafficLog::SaveLog() {
  Desktop& desktop = host_.desktop();
  const QString path = ChooseTextFile();
  if (path.isEmpty()) return;
  const QString text = c_.trafficView->toPlainText();
  const QByteArray bytes = text.isEmpty() ? QByteArray() : (text + QLatin1Char('\n')).toUtf8();
  // Written aside and renamed at the end: a failed save leaves an older file
  // under the name whole.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  desktop.ErrorBox(c_.trafficView,
                   tr("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

void TrafficLog::Record(bool on) {
  // Choosing it again, or a file that fails, ends the recording.
  recording_.reset();
  if (!on) return;
  Desktop& desktop = host_.desktop();
  // The dialog asked before an older file is replaced.
  const QString path = ChooseRecordingFile();
  auto file = std::make_unique<TraceFile>(path);
  if (path.isEmpty() || !file->Open(TraceFile::Start::kReplace)) {
    StopRecording();
    if (!path.isEmpty()) {
      desktop.ErrorBox(c_.trafficView,
                       tr("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), file->ErrorString()));
    }
    return;
  }
  connect(file.get(), &TraceFile::WriteFailed, this, Guard<const QString&>(host_, [this, path](const QString& reason) {
            // Stopped before the box, which lets the line go on meanwhile.
            StopRecording();
            host_.desktop().ErrorBox(c_.trafficView,
                                     tr("Zapis do pliku %1 przerwany: %2").arg(QDir::toNativeSeparators(path), reason));
          }));
  // The first line says when and where the recording began; a file that
  // fails it has been told already and stopped.
  const QString port = host_.connection().PortName();
  const QString heading = TraceHeading(QDateTime::currentDateTime(), QStringLiteral("kvx " KVX_VERSION),
                                       port.isEmpty() ? QStringList() : QStringList{port}, record_->text(),
                                       TraceHeadingWords{tr("port %1"), tr("polecenie: %1")});
  if (!file->WriteHeading(heading)) return;
  TraceTraffic(host_.connection(), *file, words_);
  recording_ = std::move(file);
}

void TrafficLog::StopRecording() {
  // Unticked without a second toggle; a failed file stays closed until the
  // next recording replaces it, as it may be telling its failure now.
  const QSignalBlocker quiet(record_);
  record_->setChecked(false);
}

}  // namespace kvx
