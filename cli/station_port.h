#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "cli/cli_failure.h"
#include "cli/commands.h"
#include "cli/unit_flash.h"
#include "link/bytes.h"

namespace kvx {

class StationPort;
class UnitLink;
class UnitPresence;
struct DeviceInfo;

// What a production station's port asks of the station as a whole.
class StationHost {
 public:
  virtual ~StationHost() = default;
  // Whether the unit that answered may be updated: false once the station
  // takes no more.
  virtual bool TakeUnit() = 0;
  virtual void UnitOver(const StationPort& port, const UnitFlashEnd& end) = 0;
  // The port's state or its update's progress changed.
  virtual void Changed() = 0;
  // The port would not open, or was lost: told once until it opens again.
  virtual void PortTrouble(const StationPort& port, const CliFailure& failure) = 0;
};

// Where a station's port stands, as its status line tells it.
enum class StationState {
  kClosed,     // the port would not open or was lost: tried again
  kWaiting,    // for a unit to answer
  kUpdating,   // a unit is updated
  kVerifying,  // ... and asked whether it came back
  kRemoval,    // its result is told: waiting until the unit stops answering
  kStopped,    // the station takes no more
};

// One port of a production station: waits until a unit answers, updates and
// verifies it, waits until it is unplugged (it stops answering), and again.
// A port that will not open, or is lost, is tried again after the station's
// reopen wait; one port's trouble never touches another's.
class StationPort : public QObject {
  Q_OBJECT

 public:
  StationPort(StationHost& host, const UnitOptions& unit, const Bytes& file, const VerifyOptions& verify);
  ~StationPort() override;

  void Begin();
  // Takes no more units; an update running ends first.
  void Stop();

  const QString& port() const { return unit_.port; }
  StationState state() const { return state_; }
  bool Updating() const { return state_ == StationState::kUpdating || state_ == StationState::kVerifying; }
  int percent() const { return percent_; }
  // The last unit's result: done and verified.
  bool last_done() const { return last_done_; }
  int done() const { return done_; }
  int failed() const { return failed_; }

 private:
  void Open();
  void Wait();
  void Take();
  void Over();
  void AwaitRemoval();
  void Lost(const CliFailure& failure);
  // Runs work; what it throws is the port's loss.
  template <typename Work>
  void LoseOnFailure(Work&& work);
  void TellTrouble(const CliFailure& failure);
  void CloseAndRetry();
  void SetState(StationState state);

  StationHost& host_;
  UnitOptions unit_;
  Bytes file_;
  VerifyOptions verify_;
  std::unique_ptr<UnitLink> link_;
  std::unique_ptr<UnitPresence> presence_;
  std::unique_ptr<UnitFlash> flash_;
  QTimer reopen_;
  StationState state_ = StationState::kClosed;
  bool stopping_ = false;
  bool trouble_told_ = false;
  bool link_lost_ = false;
  bool last_done_ = false;
  int percent_ = 0;
  int done_ = 0;
  int failed_ = 0;
};

}  // namespace kvx
