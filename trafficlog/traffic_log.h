#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

#include "records/trace_file.h"
#include "session/traffic_line.h"
#include "trafficlog/screen_fit.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QPushButton;

namespace kvx {

class LineStatisticsWindow;

class GroupHost;

// "Okno komunikacji": while ticked, every frame sent (TX, red), every
// receive buffer (RX, blue) and the line's echo of a frame (ECHO, grey) in
// hex, in the "Serwis" group beside the window; "Wyczyść" clears it. The log
// is read-only, and a line logged never moves the keyboard focus; Tab or a
// click gives the view the focus, shown by its frame. It follows new lines
// while its view is at the end. Its context menu shows the time of every line ("Czas")
// and saves what is shown as a text file. "Zapisuj do pliku..." writes every
// line to a file as it comes, with its time, shown or not, until chosen again.
class TrafficLog : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QCheckBox* trafficViewBox;
    QGroupBox* trafficGroup;
    QPlainTextEdit* trafficView;
    QPushButton* clearTrafficButton;
  };

  // Logs the host's line from the start; writes only while ticked.
  TrafficLog(GroupHost& host, const Controls& controls);

  // Ticks or unticks "Okno komunikacji" as a click would, also while the
  // group is disabled: the window starts with the view it had.
  void ShowTrafficView(bool shown);
  bool TrafficViewShown() const;

  // The log's context menu: the standard one, then "Czas", "Zapisz...",
  // "Zapisuj do pliku..." and "Statystyka łącza".
  std::unique_ptr<QMenu> ContextMenu();

 private:
  static TrafficWords Words();
  void ShowTraffic(const TrafficEvent& event);
  void ShowLog();
  void ClearLog();
  void ShowTimes(bool shown);
  void ShowContextMenu(const QPoint& at);
  void ShowStatistics();
  // The save dialog of "Zapisz...": ".txt" added to a name without an
  // extension. Empty when cancelled.
  QString ChooseTextFile();
  // The save dialog of "Zapisuj do pliku...": text, pcapng or pcap, the
  // extension of the filter chosen added to a name without one.
  QString ChooseRecordingFile();
  void SaveLog();
  // Starts recording every line to a file chosen, or stops it.
  void Record(bool on);
  void StopRecording();

  GroupHost& host_;
  Controls c_;
  ScreenFit screen_fit_;
  // Translated once: the language is chosen before the window is made.
  const TrafficWords words_ = Words();
  // Kept between menus, so that it stays ticked; owned by the log's view.
  QAction* times_;
  QAction* record_;
  QPointer<LineStatisticsWindow> statistics_window_;  // made when first asked for
  std::unique_ptr<TraceFile> recording_;              // while "Zapisuj do pliku..." is ticked
  bool log_enabled_ = false;
  // The view shows the end and keeps showing it as lines come, until the
  // technician scrolls back; scrolling to the end again follows again.
  bool following_ = true;
};

}  // namespace kvx
