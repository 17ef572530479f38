#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "registers/bus_address.h"
#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "registers/unit_group.h"
#include "registers/unit_request.h"
#include "session/connection.h"
#include "session/unit_reply.h"

namespace kvx {

class ExceptionSink;
class Session;
struct Judging;

// How far what is known of a group can be trusted.
struct GroupState {
  // Known from before a STOP, a lost line, a port switch, a silence or a
  // change of address: not current until an answer brings it.
  bool stale = false;
  // Changed by the technician and not yet written to the unit.
  bool unwritten = false;
  // Asked for, and not yet answered.
  bool pending = false;
  // The exception code the unit refused the group's last request with, until
  // the group is answered.
  std::optional<uint8_t> refusal;
  bool operator==(const GroupState&) const = default;
};

// What is known of one unit, and how current it is, without a widget: the
// window and kvxctl show it, and it alone decides what an answer means for
// what is shown. It is fed by the requests given for the unit and their
// answers, and follows the session's connection, silence and port.
class UnitModel : public QObject {
  Q_OBJECT

 public:
  // Failures of the reads the model gives itself (after following the unit
  // to a new address) go to failures.
  UnitModel(Session& session, ExceptionSink& failures);

  // What the unit said, or for the LEDs and outputs what the technician set
  // since; empty until known.
  const std::optional<DisplayValue>& display() const { return display_; }
  const std::optional<LedStates>& leds() const { return leds_; }
  const std::optional<OutputStates>& outputs() const { return outputs_; }
  const std::optional<InputStates>& inputs() const { return inputs_; }
  // The mode, and the firmware version: the version is forgotten on each
  // new connection until it is read again.
  const std::optional<DeviceInfo>& device() const { return device_; }
  std::optional<uint8_t> FirmwareVersion() const;
  // The unit talked to: the session's unit address.
  BusAddress address() const;
  const GroupState& state(UnitGroup group) const { return states_[Index(group)]; }

  // The technician's changes, shown at once and kept until written.
  void ChangeLeds(const LedStates& leds);
  void ChangeOutputs(const OutputStates& outputs);
  // Talk to the unit at this address from now on: typed, found by a scan or
  // followed after the unit moved. Another unit: what is known is stale, and
  // read again as START reads it while connected (unwritten changes are
  // kept).
  void UseAddress(BusAddress address);
  // Whether another address is read again at once (the window: yes); a
  // command line that sends one request per command sends nothing more.
  void ReadAfterAddressChange(bool read) { read_after_address_change_ = read; }

  // What can be asked of the unit. Each verb marks the groups it asks for
  // pending and returns the request's reply, which ends once (answered,
  // refused, unanswered or line lost); the model takes what it brings. A
  // request left without an answer leaves its groups stale, no longer
  // pending.
  // Each is a command that stops the automatic reading, unless it says
  // otherwise. None throws: as Session::Send, a request that never
  // went out ends its reply kLineLost, error() says why.
  UnitReply* ReadDisplay();
  // The technician's click on the display's write: the automatic reading
  // stops and the boxes wait from the click on, even when what was typed
  // turns out to be no number and WriteDisplay never comes.
  void BeginDisplayWrite();
  UnitReply* WriteDisplay(int number, const DigitCodes& codes);
  // On purpose: what the unit holds replaces the changes not yet written.
  UnitReply* ReadLeds();
  UnitReply* ReadOutputs();
  UnitReply* ReadInputs();
  // The firmware version and the mode.
  UnitReply* ReadDevice();
  // No mode: the unit is sent the value that names none.
  UnitReply* SetMode(std::optional<UnitMode> mode);
  // The change-address command; the model follows the unit on its echo.
  UnitReply* MoveToAddress(BusAddress new_address);
  // The unit restarts: nothing answers it.
  UnitReply* Reset();
  // "Odkurzacz"'s read: five registers from the display, beside the
  // automatic reading, which goes on. The LEDs and outputs come along, and
  // do not replace changes not yet written.
  UnitReply* ReadVacuum();
  // The LEDs or the outputs as shown, written at once.
  UnitReply* WriteLeds();
  UnitReply* WriteOutputs();
  // What START reads: the version and mode, then the display, LEDs,
  // outputs and inputs in one read, beside the automatic reading. The window
  // starts from the unit's own LEDs and outputs: they replace changes not
  // yet written.
  std::vector<UnitReply*> Refresh();

  // Automatic reading: seven registers from the display, again and again,
  // each answer taken here. A command, STOP or a lost line stops it too.
  void StartAutoRead();
  void StopAutoRead();
  bool AutoReading() const;

 signals:
  // A group's value or state changed; value_read when the value is the
  // unit's own, just answered, so that boxes the technician types into take
  // it as well.
  void GroupChanged(kvx::UnitGroup group, bool value_read);
  // The unit is talked to at another address.
  void AddressChanged(kvx::BusAddress address);
  // An automatic reading was given: its reply. The model takes what its
  // answer brings first, so that whoever follows the reply finds the groups
  // as the window shows them.
  void AutoReadSent(kvx::UnitReply* reply);
  // The automatic reading ended: by a command, STOP, a lost line or on
  // request.
  void AutoReadStopped();

 private:
  // What a request was given for, as its answer is taken.
  struct Purpose {
    // A read of the LEDs or the outputs on purpose: what the unit holds
    // replaces the changes made before the read was given.
    bool replaces_changes = false;
    // How many changes the technician had made to each group when the
    // request was given: a change made since is never undone by its answer.
    std::array<unsigned, kUnitGroups.size()> changes{};
  };

  static size_t Index(UnitGroup group) { return static_cast<size_t>(group); }
  GroupState& Mutable(UnitGroup group) { return states_[Index(group)]; }
  Purpose PurposeNow(bool replaces_changes) const;

  // Every request goes to the unit through here, its reply taken by the
  // model.
  UnitReply* Send(const UnitRequest& request, const Judging& judging, bool replaces_changes = false);
  UnitReply* Send(const UnitRequest& request);
  // What START reads, beside the automatic reading: the version and mode,
  // then registers 1 to 4 in one read.
  std::vector<UnitReply*> ReadAsStart(bool replaces_changes);
  // Takes what a request's reply says.
  void Follow(UnitReply* reply, const Purpose& purpose);

  // The request's groups wait for its answer: pending until it ends.
  void Await(UnitReply* reply);
  void EndWait(const UnitRequest& request, ReplyEnd end);
  void MarkPending(UnitGroup group);
  // What the unit answered to a request (Decode's reading of it).
  void Take(const UnitRequest& request, const UnitAnswer& answer, const Purpose& purpose);

  void TakeRead(const ReadAnswer& answer, const Purpose& purpose);
  // The LEDs or the outputs as read; changes not yet written give way only
  // to a read of them on purpose given after them.
  template <class States>
  void TakeState(UnitGroup group, std::optional<States>& shown, const States& read, const Purpose& purpose);
  void TakeWrite(const WriteAcknowledged& written, const Purpose& purpose);
  // The LEDs or the outputs confirmed written: shown as written, unless the
  // technician changed them since (an echo of an earlier write), which
  // leaves those changes unwritten.
  template <class States>
  void TakeStateWritten(UnitGroup group, std::optional<States>& shown, uint16_t value, const Purpose& purpose);
  void TakeRefusal(const UnitRequest& request, uint8_t exception_code);
  // The group's value came from the unit: current, answered.
  void Answered(UnitGroup group, bool value_read);
  void FollowConnection(ConnectionState state);
  void MarkAllStale();
  void Report(UnitGroup group, bool value_read = false);

  Session& session_;
  ExceptionSink& failures_;
  std::optional<DisplayValue> display_;
  std::optional<LedStates> leds_;
  std::optional<OutputStates> outputs_;
  std::optional<InputStates> inputs_;
  std::optional<DeviceInfo> device_;
  bool version_read_ = false;
  std::array<GroupState, kUnitGroups.size()> states_{};
  // The technician's changes so far, for each group.
  std::array<unsigned, kUnitGroups.size()> changes_{};
  // The requests each group waits for that have not ended.
  std::array<unsigned, kUnitGroups.size()> awaited_{};
  // The last request the model gave, and what for: a late answer is taken
  // as its own was.
  std::optional<std::pair<UnitRequest, Purpose>> last_given_;
  bool read_after_address_change_ = true;
};

}  // namespace kvx
