// What can be asked of the unit: each verb takes its request from the
// catalogue (registers/request_catalogue.h) and sends it through the model,
// which takes the reply.
#include <vector>

#include "registers/request_catalogue.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_model.h"

namespace kvx {

UnitReply* UnitModel::ReadDisplay() {
  // Silver from the click on, as the display's write is.
  MarkPending(UnitGroup::kDisplay);
  return Send(requests::ReadDisplay(address()));
}

void UnitModel::BeginDisplayWrite() {
  StopAutoRead();
  MarkPending(UnitGroup::kDisplay);
}

UnitReply* UnitModel::WriteDisplay(int number, const DigitCodes& codes) {
  BeginDisplayWrite();
  return Send(requests::WriteDisplay(address(), number, codes));
}

UnitReply* UnitModel::ReadLeds() { return Send(requests::ReadLeds(address()), Judging{}, true); }

UnitReply* UnitModel::ReadOutputs() { return Send(requests::ReadOutputs(address()), Judging{}, true); }

UnitReply* UnitModel::ReadInputs() { return Send(requests::ReadInputs(address())); }

UnitReply* UnitModel::ReadDevice() { return Send(requests::ReadDevice(address())); }

UnitReply* UnitModel::SetMode(std::optional<UnitMode> mode) { return Send(requests::SetMode(address(), mode)); }

UnitReply* UnitModel::MoveToAddress(BusAddress new_address) {
  return Send(requests::MoveToAddress(address(), new_address));
}

UnitReply* UnitModel::Reset() { return Send(requests::Reset(address())); }

UnitReply* UnitModel::ReadVacuum() { return Send(requests::ReadVacuum(address()), {RequestKind::kSideRead}); }

UnitReply* UnitModel::WriteLeds() { return Send(requests::WriteLeds(address(), leds_.value_or(LedStates{}))); }

UnitReply* UnitModel::WriteOutputs() {
  return Send(requests::WriteOutputs(address(), outputs_.value_or(OutputStates{})));
}

std::vector<UnitReply*> UnitModel::Refresh() { return ReadAsStart(true); }

std::vector<UnitReply*> UnitModel::ReadAsStart(bool replaces_changes) {
  // Read beside the automatic reading, which goes on; the groups still wait
  // for their answers. The display too, so that every box starts from the
  // unit.
  const Judging beside{RequestKind::kSideRead};
  std::vector<UnitReply*> replies;
  for (const UnitRequest& request : {requests::ReadDevice(address()), requests::ReadDisplayToInputs(address())}) {
    UnitReply* reply = Send(request, beside, replaces_changes);
    // No unit answers a broadcast: nothing waits for one.
    if (!reply->end() && reply->kind() == RequestKind::kSideRead) Await(reply);
    replies.push_back(reply);
  }
  return replies;
}

void UnitModel::UseAddress(BusAddress address) {
  if (address == this->address()) return;
  session_.SetUnitAddress(address);
  emit AddressChanged(address);
  // Another unit: nothing known is its own until it is read.
  if (!session_.IsOpen()) return;
  MarkAllStale();
  // No unit answers a read at the broadcast address. Clicks not yet
  // written stay, to be written to this unit.
  if (!address.IsBroadcast() && read_after_address_change_) ReadAsStart(false);
}

void UnitModel::StartAutoRead() { session_.StartAutoRead(); }

void UnitModel::StopAutoRead() { session_.StopAutoRead(); }

bool UnitModel::AutoReading() const { return session_.AutoReading(); }

UnitModel::Purpose UnitModel::PurposeNow(bool replaces_changes) const { return {replaces_changes, changes_}; }

UnitReply* UnitModel::Send(const UnitRequest& request) { return Send(request, Judging{}); }

UnitReply* UnitModel::Send(const UnitRequest& request, const Judging& judging, bool replaces_changes) {
  const Purpose purpose = PurposeNow(replaces_changes);
  UnitReply* reply = session_.Send(request, judging);
  // Ended already: it never went out, and no group waits for it.
  if (reply->end()) return reply;
  last_given_.emplace(request, purpose);
  Follow(reply, purpose);
  if (reply->kind() == RequestKind::kCommand) Await(reply);
  return reply;
}

void UnitModel::Follow(UnitReply* reply, const Purpose& purpose) {
  // A refusal is an answer too: Take hands it to TakeRefusal, once.
  connect(reply, &UnitReply::Finished, this, Guarded<ReplyEnd>(failures_, [this, reply, purpose](ReplyEnd end) {
            if (end == ReplyEnd::kAnswered || end == ReplyEnd::kRefused)
              Take(reply->request(), reply->answer(), purpose);
          }));
}

}  // namespace kvx
