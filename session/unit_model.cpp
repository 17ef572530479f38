#include "session/unit_model.h"

#include <vector>

#include "session/guarded.h"
#include "session/session.h"

namespace kvx {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// clang 14, which the lint runs, does not deduce an aggregate's arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

void SetFromWord(std::optional<LedStates>& leds, uint16_t value) { leds = LedStatesOf(value); }
void SetFromWord(std::optional<OutputStates>& outputs, uint16_t value) { outputs = OutputStatesOf(value); }

// The group whose register a write's echo names; none for a register that no
// group holds.
std::optional<UnitGroup> GroupWritten(const WriteAcknowledged& written) {
  const std::vector<UnitGroup> groups = GroupsOf(RegisterWrite{written.register_address, written.value});
  if (groups.empty()) return std::nullopt;
  return groups.front();
}

}  // namespace

UnitModel::UnitModel(Session& session, ExceptionSink& failures) : session_(session), failures_(failures) {
  connect(&session_, &Session::AutoReadSent, this, [this](UnitReply* reply) {
    Follow(reply, PurposeNow(false));
    emit AutoReadSent(reply);
  });
  connect(&session_, &Session::AutoReadStopped, this, &UnitModel::AutoReadStopped);
  connect(&session_, &Session::StateChanged, this, [this](ConnectionState state) { FollowConnection(state); });
  connect(&session_, &Session::SilenceChanged, this, [this](bool silent) {
    if (silent) MarkAllStale();
  });
  connect(&session_, &Session::PortSwitched, this, [this] { MarkAllStale(); });
  connect(&session_, &Session::AnsweredLate, this,
          Guarded<const UnitRequest&, const UnitAnswer&>(
              failures_, [this](const UnitRequest& request, const UnitAnswer& answer) {
                // Only the last request written can be answered late: the
                // model's own keeps what it was given for; the automatic
                // reading's replaces no change.
                const bool own = last_given_ && last_given_->first == request;
                Take(request, answer, own ? last_given_->second : PurposeNow(false));
              }));
}

std::optional<uint8_t> UnitModel::FirmwareVersion() const {
  if (!version_read_ || !device_) return std::nullopt;
  return device_->firmware_version;
}

void UnitModel::ChangeLeds(const LedStates& leds) {
  leds_ = leds;
  ++changes_[Index(UnitGroup::kLeds)];
  Mutable(UnitGroup::kLeds).unwritten = true;
  Report(UnitGroup::kLeds);
}

void UnitModel::ChangeOutputs(const OutputStates& outputs) {
  outputs_ = outputs;
  ++changes_[Index(UnitGroup::kOutputs)];
  Mutable(UnitGroup::kOutputs).unwritten = true;
  Report(UnitGroup::kOutputs);
}

BusAddress UnitModel::address() const { return session_.UnitAddress(); }

void UnitModel::Await(UnitReply* reply) {
  for (UnitGroup group : GroupsOf(reply->request())) {
    ++awaited_[Index(group)];
    MarkPending(group);
  }
  connect(reply, &UnitReply::Finished, this,
          [this, request = reply->request()](ReplyEnd end) { EndWait(request, end); });
}

// An answer or a refusal has said what the groups are. Without one, a group
// that waits for no other request is no longer pending, and what it shows
// is not current until an answer brings it.
void UnitModel::EndWait(const UnitRequest& request, ReplyEnd end) {
  const bool answered = end == ReplyEnd::kAnswered || end == ReplyEnd::kRefused;
  for (UnitGroup group : GroupsOf(request)) {
    unsigned& awaited = awaited_[Index(group)];
    if (awaited > 0) --awaited;
    GroupState& group_state = Mutable(group);
    if (answered || awaited > 0 || !group_state.pending) continue;
    group_state.pending = false;
    group_state.stale = true;
    Report(group);
  }
}

void UnitModel::MarkPending(UnitGroup group) {
  Mutable(group).pending = true;
  Report(group);
}

void UnitModel::Take(const UnitRequest& request, const UnitAnswer& answer, const Purpose& purpose) {
  std::visit(Overloaded{
                 [](const NotAnAnswer&) {},
                 [&](const Refused& refused) { TakeRefusal(request, refused.exception_code); },
                 [&](const ReadAnswer& read) { TakeRead(read, purpose); },
                 [&](const WriteAcknowledged& written) { TakeWrite(written, purpose); },
                 [&](const AddressMoved& moved) {
                   // Still a write's echo; then the unit is followed.
                   TakeWrite({request.write()->register_address, request.write()->value}, purpose);
                   UseAddress(moved.new_address);
                 },
             },
             answer);
}

void UnitModel::TakeRead(const ReadAnswer& answer, const Purpose& purpose) {
  if (answer.display) {
    display_ = answer.display;
    Answered(UnitGroup::kDisplay, true);
  }
  if (answer.device) {
    device_ = answer.device;
    version_read_ = true;
    Answered(UnitGroup::kDevice, true);
  }
  if (answer.leds) TakeState(UnitGroup::kLeds, leds_, *answer.leds, purpose);
  if (answer.outputs) TakeState(UnitGroup::kOutputs, outputs_, *answer.outputs, purpose);
  if (answer.inputs) {
    inputs_ = answer.inputs;
    Answered(UnitGroup::kInputs, true);
  }
}

template <class States>
void UnitModel::TakeState(UnitGroup group, std::optional<States>& shown, const States& read, const Purpose& purpose) {
  GroupState& group_state = Mutable(group);
  const bool asked = purpose.replaces_changes && purpose.changes[Index(group)] == changes_[Index(group)];
  if (group_state.unwritten && !asked) {
    // Answered all the same: nothing waits for it any more.
    group_state.pending = false;
    Report(group);
    return;
  }
  shown = read;
  group_state.unwritten = false;
  Answered(group, true);
}

template <class States>
void UnitModel::TakeStateWritten(UnitGroup group, std::optional<States>& shown, uint16_t value,
                                 const Purpose& purpose) {
  if (purpose.changes[Index(group)] == changes_[Index(group)]) {
    // Nothing changed since the write was given: the unit holds what was
    // written, whatever a read in between showed.
    const bool differs = value != WordOf(shown.value_or(States{}));
    SetFromWord(shown, value);
    Mutable(group).unwritten = false;
    Answered(group, differs);
  } else if (value == WordOf(shown.value_or(States{}))) {
    Mutable(group).unwritten = false;
    Answered(group, false);
  } else {
    Mutable(group).pending = false;
    Report(group);
  }
}

void UnitModel::TakeWrite(const WriteAcknowledged& written, const Purpose& purpose) {
  // The unit confirmed a write: the display's request, whichever it was, is
  // taken as done.
  const std::optional<UnitGroup> group = GroupWritten(written);
  if (group != UnitGroup::kDisplay && state(UnitGroup::kDisplay).pending) {
    Mutable(UnitGroup::kDisplay).pending = false;
    Report(UnitGroup::kDisplay);
  }
  if (!group) return;
  switch (*group) {
    case UnitGroup::kDisplay:
      // The boxes show what was written already.
      display_ = DisplayValueOf(written.value);
      Answered(UnitGroup::kDisplay, false);
      break;
    case UnitGroup::kLeds:
      TakeStateWritten(UnitGroup::kLeds, leds_, written.value, purpose);
      break;
    case UnitGroup::kOutputs:
      TakeStateWritten(UnitGroup::kOutputs, outputs_, written.value, purpose);
      break;
    case UnitGroup::kDevice:
      // A command, not a value: the mode and version shown stay as they are.
      Mutable(UnitGroup::kDevice).pending = false;
      Mutable(UnitGroup::kDevice).refusal.reset();
      Report(UnitGroup::kDevice);
      break;
    case UnitGroup::kInputs:
      // Only read: no request of the tool writes them.
      break;
  }
}

// A refusal answers the request: its groups are no longer pending, and keep
// what they hold, unwritten changes too.
void UnitModel::TakeRefusal(const UnitRequest& request, uint8_t exception_code) {
  for (UnitGroup group : GroupsOf(request)) {
    GroupState& group_state = Mutable(group);
    group_state.pending = false;
    group_state.refusal = exception_code;
    Report(group);
  }
}

void UnitModel::Answered(UnitGroup group, bool value_read) {
  GroupState& group_state = Mutable(group);
  group_state.stale = false;
  group_state.pending = false;
  group_state.refusal.reset();
  Report(group, value_read);
}

void UnitModel::FollowConnection(ConnectionState state) {
  if (state == ConnectionState::kOpen) {
    // A new connection: the version is not known until it is read.
    version_read_ = false;
    Report(UnitGroup::kDevice);
    return;
  }
  // STOP, a lost line, a reset or the end of an update: what is known is
  // from before.
  MarkAllStale();
}

void UnitModel::MarkAllStale() {
  for (UnitGroup group : kUnitGroups) {
    Mutable(group).stale = true;
    Report(group);
  }
}

void UnitModel::Report(UnitGroup group, bool value_read) { emit GroupChanged(group, value_read); }

}  // namespace kvx
