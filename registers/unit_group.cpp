/*
 * Maps each unit group to its register and works out which groups a request touches. The overloads
 * for reads and writes each give GroupsWhere a test, which it applies along kUnitGroups, so the
 * result keeps that order. The UnitRequest overload forwards to whichever of the two fits what was
 * asked.
 */
#include "registers/unit_group.h"

#include "registers/register_map.h"

namespace kvx {
namespace {

bool Covers(const RegisterRead& read, uint16_t register_address) {
  // A read of 3 from register 2 covers 2 to 4: 4 - 2 is below 3, 5 - 2 is not.
  return register_address >= read.first && register_address - read.first < read.quantity;
}

// Read only where a read starts: their reads never begin before them.
bool ReadFromItsStart(UnitGroup group) { return group == UnitGroup::kDisplay || group == UnitGroup::kDevice; }

template <class Touches>
std::vector<UnitGroup> GroupsWhere(Touches touches) {
  std::vector<UnitGroup> groups;
  for (UnitGroup group : kUnitGroups) {
    if (touches(group, RegisterOf(group))) groups.push_back(group);
  }
  return groups;
}

}  // namespace

uint16_t RegisterOf(UnitGroup group) {
  switch (group) {
    case UnitGroup::kDisplay:
      return kDisplayRegister;
    case UnitGroup::kLeds:
      return kLedRegister;
    case UnitGroup::kOutputs:
      return kOutputRegister;
    case UnitGroup::kInputs:
      return kInputRegister;
    case UnitGroup::kDevice:
      return kDeviceRegister;
  }
  return 0;
}

std::vector<UnitGroup> GroupsOf(const RegisterRead& read) {
  return GroupsWhere([&read](UnitGroup group, uint16_t register_address) {
    // A read of 4 from register 1 brings display, LEDs, outputs and inputs; a read from 99 that
    // reaches 100 leaves the device out.
    return Covers(read, register_address) && (!ReadFromItsStart(group) || read.first == register_address);
  });
}

std::vector<UnitGroup> GroupsOf(const RegisterWrite& write) {
  return GroupsWhere(
      [&write](UnitGroup, uint16_t register_address) { return write.register_address == register_address; });
}

std::vector<UnitGroup> GroupsOf(const UnitRequest& request) {
  return std::visit([](const auto& asked) { return GroupsOf(asked); }, request.asked());
}

}  // namespace kvx
