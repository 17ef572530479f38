#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "registers/bus_address.h"
#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "session/session.h"
#include "session/unit_reply.h"

namespace kvx {

// The parts of the unit that are shown, read and written apart.
enum class UnitGroup : uint8_t { kDisplay, kLeds, kOutputs, kInputs, kDevice };
inline constexpr std::array<UnitGroup, 5> kUnitGroups = {UnitGroup::kDisplay, UnitGroup::kLeds, UnitGroup::kOutputs,
                                                         UnitGroup::kInputs, UnitGroup::kDevice};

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
  // read again while connected.
  void UseAddress(BusAddress address);

  // Requests go to the unit through here, each reply taken by the model.
  // Throws as Session::Send does.
  UnitReply* Send(const UnitRequest& request, const Judging& judging = {});
  // What START reads, and what is read of another unit: the version and
  // mode, then the LEDs, outputs and inputs in one read.
  std::vector<UnitReply*> Refresh();
  // The LEDs or the outputs as shown, written at once.
  UnitReply* WriteLeds();
  UnitReply* WriteOutputs();
  // Takes what a request sent elsewhere (the automatic reading's) says.
  void Follow(UnitReply* reply);

  // A request for the unit goes out: a command marks its groups pending.
  void Given(const UnitRequest& request, RequestKind kind);
  // The technician asked for the group: it waits from the click on, even
  // when what was typed turns out to be no request at all.
  void MarkPending(UnitGroup group);
  // What the unit answered to a request (Decode's reading of it).
  void Take(const UnitRequest& request, const UnitAnswer& answer);

 signals:
  // A group's value or state changed; value_read when the value is the
  // unit's own, just answered, so that boxes the technician types into take
  // it as well.
  void GroupChanged(kvx::UnitGroup group, bool value_read);
  // The unit is talked to at another address.
  void AddressChanged(kvx::BusAddress address);

 private:
  static size_t Index(UnitGroup group) { return static_cast<size_t>(group); }
  GroupState& Mutable(UnitGroup group) { return states_[Index(group)]; }

  void TakeRead(const RegisterRead& read, const ReadAnswer& answer);
  // The LEDs or the outputs as read; changes not yet written give way only
  // to a read of them on purpose.
  template <class States>
  void TakeState(UnitGroup group, std::optional<States>& shown, const States& read, bool asked);
  void TakeWrite(const WriteAcknowledged& written);
  // The LEDs or the outputs confirmed written: an echo of an earlier write
  // leaves the changes made since unwritten.
  template <class States>
  void TakeStateWritten(UnitGroup group, const std::optional<States>& shown, uint16_t value);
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
};

}  // namespace kvx
