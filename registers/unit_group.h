#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "registers/unit_request.h"

namespace kvx {

// The parts of the unit that are shown, read and written apart.
enum class UnitGroup : uint8_t { kDisplay, kLeds, kOutputs, kInputs, kDevice };
inline constexpr std::array<UnitGroup, 5> kUnitGroups = {UnitGroup::kDisplay, UnitGroup::kLeds, UnitGroup::kOutputs,
                                                         UnitGroup::kInputs, UnitGroup::kDevice};

// The register that holds a group.
uint16_t RegisterOf(UnitGroup group);

// The groups a request reads or writes, in the order of kUnitGroups: all
// that its answer can bring. A read brings the display and the device
// register only as its first register, as every read of them starts there;
// the LEDs, the outputs and the inputs wherever it covers them. A write
// touches the group whose register it names (the device register's commands
// count as the device's).
std::vector<UnitGroup> GroupsOf(const UnitRequest& request);
std::vector<UnitGroup> GroupsOf(const RegisterRead& read);
std::vector<UnitGroup> GroupsOf(const RegisterWrite& write);

}  // namespace kvx
