#include "session/unit_model.h"

#include <vector>

#include "registers/register_map.h"
#include "session/guarded.h"

namespace kvx {
namespace {

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// clang 14, which the lint runs, does not deduce an aggregate's arguments.
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

bool Covers(const RegisterRead& read, uint16_t register_address) {
  return register_address >= read.first && register_address - read.first < read.quantity;
}

// The groups a request asks for. The display and the device register count
// only as the first register read, as the answer is read that way too.
std::vector<UnitGroup> GroupsOf(const UnitRequest& request) {
  if (const RegisterRead* read = request.read()) {
    std::vector<UnitGroup> groups;
    if (read->first == DisplayRegister) groups.push_back(UnitGroup::kDisplay);
    if (read->first == DeviceRegister) groups.push_back(UnitGroup::kDevice);
    if (Covers(*read, LedRegister)) groups.push_back(UnitGroup::kLeds);
    if (Covers(*read, OutputRegister)) groups.push_back(UnitGroup::kOutputs);
    if (Covers(*read, InputRegister)) groups.push_back(UnitGroup::kInputs);
    return groups;
  }
  switch (request.write()->register_address) {
    case DisplayRegister:
      return {UnitGroup::kDisplay};
    case LedRegister:
      return {UnitGroup::kLeds};
    case OutputRegister:
      return {UnitGroup::kOutputs};
    case DeviceRegister:
      return {UnitGroup::kDevice};
    default:
      return {};
  }
}

// A read asks for the LEDs or the outputs when it starts among the state
// registers, at or before the group's own (START's read of all three). One
// from the display on (the automatic reading, the vacuum's) only brings
// them along.
bool AsksFor(const RegisterRead& read, uint16_t register_address) {
  return read.first >= LedRegister && read.first <= register_address;
}

uint16_t WordOf(const LedStates& leds) { return LedWord(leds.led_state); }
uint16_t WordOf(const OutputStates& outputs) { return OutputWord(outputs.pk1, outputs.pk2, outputs.v12); }

}  // namespace

UnitModel::UnitModel(Session& session, ExceptionSink& failures) : session_(session), failures_(failures) {
  connect(&session_, &Session::AutoReadSent, this, [this](UnitReply* reply) { Follow(reply); });
  connect(&session_, &Session::StateChanged, this, [this](ConnectionState state) { FollowConnection(state); });
  connect(&session_, &Session::SilenceChanged, this, [this](bool silent) {
    if (silent) MarkAllStale();
  });
  connect(&session_, &Session::PortSwitched, this, [this] { MarkAllStale(); });
  connect(&session_, &Session::AnsweredLate, this,
          Guarded<const UnitRequest&, const UnitAnswer&>(
              failures_, [this](const UnitRequest& request, const UnitAnswer& answer) { Take(request, answer); }));
}

std::optional<uint8_t> UnitModel::FirmwareVersion() const {
  if (!version_read_ || !device_) return std::nullopt;
  return device_->firmware_version;
}

void UnitModel::ChangeLeds(const LedStates& leds) {
  leds_ = leds;
  Mutable(UnitGroup::kLeds).unwritten = true;
  Report(UnitGroup::kLeds);
}

void UnitModel::ChangeOutputs(const OutputStates& outputs) {
  outputs_ = outputs;
  Mutable(UnitGroup::kOutputs).unwritten = true;
  Report(UnitGroup::kOutputs);
}

BusAddress UnitModel::address() const { return session_.UnitAddress(); }

void UnitModel::UseAddress(BusAddress address) {
  if (address == this->address()) return;
  session_.SetUnitAddress(address);
  emit AddressChanged(address);
  // Another unit: nothing known is its own until it is read.
  if (!session_.IsOpen()) return;
  MarkAllStale();
  // No unit answers a read at the broadcast address.
  if (!address.IsBroadcast()) Refresh();
}

UnitReply* UnitModel::Send(const UnitRequest& request, const Judging& judging) {
  UnitReply* reply = session_.Send(request, judging);
  // Ended already: it never went out, and no group waits for it.
  if (reply->end()) return reply;
  Given(request, reply->kind());
  Follow(reply);
  return reply;
}

std::vector<UnitReply*> UnitModel::Refresh() {
  const BusAddress unit = address();
  // The window starts from the unit's own LEDs, outputs and inputs: a write
  // of a group then keeps what was already on.
  // Read beside the automatic reading, which goes on; the groups still wait
  // for their answers.
  const Judging beside{RequestKind::kSideRead};
  std::vector<UnitReply*> replies;
  for (const UnitRequest& request : {UnitRequest::Read(unit, DeviceRegister, kOneRegister),
                                     UnitRequest::Read(unit, LedRegister, kStateReadQuantity)}) {
    replies.push_back(Send(request, beside));
    for (UnitGroup group : GroupsOf(request)) MarkPending(group);
  }
  return replies;
}

UnitReply* UnitModel::WriteLeds() {
  return Send(UnitRequest::Write(address(), LedRegister, WordOf(leds_.value_or(LedStates{}))));
}

UnitReply* UnitModel::WriteOutputs() {
  return Send(UnitRequest::Write(address(), OutputRegister, WordOf(outputs_.value_or(OutputStates{}))));
}

void UnitModel::Follow(UnitReply* reply) {
  const auto take = Guarded<const UnitAnswer&>(
      failures_, [this, reply](const UnitAnswer& answer) { Take(reply->request(), answer); });
  connect(reply, &UnitReply::Answered, this, take);
  connect(reply, &UnitReply::Refused, this, Guarded<uint8_t>(failures_, [this, reply](uint8_t exception_code) {
            Take(reply->request(), kvx::Refused{exception_code});
          }));
}

void UnitModel::Given(const UnitRequest& request, RequestKind kind) {
  if (kind != RequestKind::kCommand) return;
  for (UnitGroup group : GroupsOf(request)) MarkPending(group);
}

void UnitModel::MarkPending(UnitGroup group) {
  Mutable(group).pending = true;
  Report(group);
}

void UnitModel::Take(const UnitRequest& request, const UnitAnswer& answer) {
  std::visit(Overloaded{
                 [](const NotAnAnswer&) {},
                 [&](const Refused& refused) { TakeRefusal(request, refused.exception_code); },
                 [&](const ReadAnswer& read) { TakeRead(*request.read(), read); },
                 [&](const WriteAcknowledged& written) { TakeWrite(written); },
                 [&](const AddressMoved& moved) {
                   // Still a write's echo; then the unit is followed.
                   TakeWrite({DeviceRegister, request.write()->value});
                   UseAddress(moved.new_address);
                 },
             },
             answer);
}

void UnitModel::TakeRead(const RegisterRead& read, const ReadAnswer& answer) {
  if (answer.display) {
    display_ = answer.display;
    Answered(UnitGroup::kDisplay, true);
  }
  if (answer.device) {
    device_ = answer.device;
    version_read_ = true;
    Answered(UnitGroup::kDevice, true);
  }
  if (answer.leds) TakeState(UnitGroup::kLeds, leds_, *answer.leds, AsksFor(read, LedRegister));
  if (answer.outputs) TakeState(UnitGroup::kOutputs, outputs_, *answer.outputs, AsksFor(read, OutputRegister));
  if (answer.inputs) {
    inputs_ = answer.inputs;
    Answered(UnitGroup::kInputs, true);
  }
}

template <class States>
void UnitModel::TakeState(UnitGroup group, std::optional<States>& shown, const States& read, bool asked) {
  GroupState& group_state = Mutable(group);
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
void UnitModel::TakeStateWritten(UnitGroup group, const std::optional<States>& shown, uint16_t value) {
  if (value == WordOf(shown.value_or(States{}))) {
    Mutable(group).unwritten = false;
    Answered(group, false);
  } else {
    Mutable(group).pending = false;
    Report(group);
  }
}

void UnitModel::TakeWrite(const WriteAcknowledged& written) {
  // The unit confirmed a write: the display's request, whichever it was, is
  // taken as done.
  if (written.register_address != DisplayRegister && state(UnitGroup::kDisplay).pending) {
    Mutable(UnitGroup::kDisplay).pending = false;
    Report(UnitGroup::kDisplay);
  }
  switch (written.register_address) {
    case DisplayRegister:
      // The boxes show what was written already.
      display_ = DisplayValueOf(written.value);
      Answered(UnitGroup::kDisplay, false);
      break;
    case LedRegister:
      TakeStateWritten(UnitGroup::kLeds, leds_, written.value);
      break;
    case OutputRegister:
      TakeStateWritten(UnitGroup::kOutputs, outputs_, written.value);
      break;
    case DeviceRegister:
      // A command, not a value: the mode and version shown stay as they are.
      Mutable(UnitGroup::kDevice).pending = false;
      Mutable(UnitGroup::kDevice).refusal.reset();
      Report(UnitGroup::kDevice);
      break;
    default:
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
