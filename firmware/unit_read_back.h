#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QWidget;

namespace kvx {

class GroupHost;
class UnitPresence;
enum class ConnectionState;

// After a done update the window reads the unit back: once the line the
// firmware dialog let go has closed, it opens again on the same port, the
// unit is asked for its version until it comes back from its bootloader
// (UnitPresence::AwaitComeback, as kvxctl's check waits), and then read as
// START reads it. A unit that does not come back gets one box. START, STOP,
// another port, a lost line or the window closing meanwhile end the
// read-back, and nothing more is asked.
class UnitReadBack : public QObject {
  Q_OBJECT

 public:
  // The box comes up over window.
  UnitReadBack(GroupHost& host, QWidget* window);
  ~UnitReadBack() override;

  // The line was let go: its close wait runs.
  void Start();

 private:
  enum class Step { kIdle, kClosing, kOpening, kAsking };

  void FollowLine(ConnectionState state);
  void OpenAgain();
  void CameBack();
  void NotBack();
  void Stop();

  GroupHost& host_;
  QWidget* window_;
  std::unique_ptr<UnitPresence> presence_;
  Step step_ = Step::kIdle;
  QString port_name_;
};

}  // namespace kvx
