#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>
#include <span>

class QCheckBox;
class QColor;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QPoint;
class QPushButton;

namespace kvx {

class GroupHost;

// "Okno komunikacji": while ticked, every frame sent (TX, red), every
// receive buffer (RX, blue) and the line's echo of a frame (ECHO, grey) in
// hex, in the "Serwis" group beside the window; "Wyczyść" clears it. The log
// is read-only; its context menu can save it as a text file.
class TrafficLog : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    QCheckBox* BoxSerwis;
    QGroupBox* Grouptrm;
    QPlainTextEdit* trm;
    QPushButton* Button2;
  };

  // Logs the host's session from the start; writes only while ticked.
  TrafficLog(GroupHost& host, const Controls& controls);

  void LogTraffic(const QString& prefix, const QColor& colour, std::span<const uint8_t> bytes);

  // Ticks or unticks "Okno komunikacji" as a click would, also while the
  // group is disabled: the window starts with the view it had.
  void ShowTrafficView(bool shown);
  bool TrafficViewShown() const;

  // The log's context menu: the standard one, then "Zapisz...".
  std::unique_ptr<QMenu> ContextMenu();

 private:
  void ShowLog();
  void ClearLog();
  void ShowContextMenu(const QPoint& position);
  void SaveLog();

  GroupHost& host_;
  Controls c_;
  bool log_enabled_ = false;
};

}  // namespace kvx
