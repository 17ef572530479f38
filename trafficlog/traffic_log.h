#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <span>

class QCheckBox;
class QColor;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;

namespace kvx {

class GroupHost;

// "Okno komunikacji": while ticked, every frame sent (TX, red) and every
// receive buffer (RX, blue) in hex, in the "Serwis" group beside the window;
// "Wyczyść" clears it.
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

 private:
  void ShowLog();
  void ClearLog();

  Controls c_;
  bool log_enabled_ = false;
};

}  // namespace kvx
