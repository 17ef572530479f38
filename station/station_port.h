#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

#include "link/bytes.h"
#include "station/failure.h"
#include "station/unit_flash.h"
#include "station/unit_options.h"

namespace kvx {

class StationPort;
class UnitLink;
class UnitPresence;
struct DeviceInfo;

// What a production station's port asks of the station as a whole.
class StationHost {
 public:
  virtual ~StationHost() = default;
  // Whether another unit may be taken: false once the station stops, or
  // has taken its count.
  virtual bool TakesUnits() const = 0;
  // A unit was taken (it answered, or was found in its bootloader).
  virtual void Taken() = 0;
  virtual void UnitOver(const StationPort& port, const UnitFlashEnd& end) = 0;
  // The port's state or its update's progress changed.
  virtual void Changed() = 0;
  // The port would not open, or was lost: told once until it opens again.
  virtual void PortTrouble(const StationPort& port, const StationFailure& failure) = 0;
};

// Where a station's port stands, as its status tells it.
enum class StationState {
  kOpening,     // not tried yet
  kClosed,      // the port would not open or was lost: tried again
  kWaiting,     // for a unit to answer
  kUpdating,    // a unit is updated
  kVerifying,   // ... and asked whether it came back
  kChecking,    // ... and given the end-of-line check
  kConfirming,  // ... which the operator is asked to confirm
  kDone,        // the unit was done: until it is unplugged
  kAlready,     // the unit ran the expected version already: until it is unplugged
  kFailed,      // the unit failed: until the next unit is taken, the port lost or not
  kStopped,     // the station takes no more
};

// One port of a production station: waits until a unit answers, updates and
// verifies it, waits until it is unplugged (it stops answering), and again.
// A failed unit stays told until the next unit is taken, since a silent
// unit cannot be told from a pulled one; so does a unit whose port was lost
// under it. A port that has heard nothing for a while, with no failed unit
// that might still be there, looks for a unit waiting in its bootloader (a
// power cut in its update): the update's restart request and its first
// block, once; a unit that acknowledges it is updated. A port that will not
// open, or is lost, is tried again after the station's reopen wait, and a
// port opened afresh holds no unit known to have failed (it looks); one
// port's trouble never touches another's.
class StationPort : public QObject {
  Q_OBJECT

 public:
  StationPort(StationHost& host, const UnitOptions& unit, const Bytes& file, const VerifyOptions& verify);
  ~StationPort() override;

  void Begin();
  // Takes no more units; an update running ends first.
  void Stop();
  // Takes no more units, and an update running is broken off at once.
  void BreakOff();
  // The operator's PASS (true) or FAIL while the port is kConfirming.
  void Confirm(bool seen_working);

  const QString& port() const { return unit_.port; }
  StationState state() const;
  // The port would not open or was lost, and is tried again; its failed
  // unit, if any, is still told by state().
  bool closed() const { return phase_ == Phase::kClosed; }
  // A unit is updated, verified or checked, or looked for in its
  // bootloader.
  bool Updating() const;
  int percent() const { return percent_; }
  std::optional<double> seconds_left() const { return seconds_left_; }
  // The last unit's end, while the port tells it.
  const std::optional<UnitFlashEnd>& last() const { return last_; }
  int done() const { return done_; }
  int already() const { return already_; }
  int failed() const { return failed_; }
  int interrupted() const { return interrupted_; }

 private:
  enum class Phase {
    kOpening,
    kClosed,
    kWaiting,
    kLooking,
    kUpdating,
    kVerifying,
    kChecking,
    kConfirming,
    kRemoval,
    kStopped
  };

  void Open();
  void Wait();
  void Take();
  void Look();
  void StartFlash(UnitFlash::Approach approach);
  void Over();
  void Count(const UnitFlashEnd& end);
  void AwaitRemoval();
  void Lost(const StationFailure& failure);
  // Runs work; what it throws is the port's loss.
  template <typename Work>
  void LoseOnFailure(Work&& work);
  void TellTrouble(const StationFailure& failure);
  void CloseAndRetry();
  void SetPhase(Phase phase);

  StationHost& host_;
  UnitOptions unit_;
  Bytes file_;
  VerifyOptions verify_;
  std::unique_ptr<UnitLink> link_;
  std::unique_ptr<UnitPresence> presence_;
  std::unique_ptr<UnitFlash> flash_;
  QTimer reopen_;
  QTimer look_;
  Phase phase_ = Phase::kOpening;
  bool stopping_ = false;
  bool trouble_told_ = false;
  bool link_lost_ = false;
  // A unit failed here, and no unit has been taken since: it is told.
  bool failure_told_ = false;
  // ... and it may still be plugged in: the port opened afresh since
  // holds none.
  bool failed_unit_ = false;
  std::optional<UnitFlashEnd> last_;
  int percent_ = 0;
  std::optional<double> seconds_left_;
  int done_ = 0;
  int already_ = 0;
  int failed_ = 0;
  int interrupted_ = 0;
};

}  // namespace kvx
