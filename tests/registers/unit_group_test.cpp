// Which groups of the unit a request reads or writes: the one rule that the
// decoder and the unit model share.
#include <gtest/gtest.h>

#include <string>

#include "registers/register_map.h"
#include "registers/unit_group.h"
#include "registers/unit_request.h"

namespace kvx {
namespace {

// The same bus address goes into each request, so the rows differ only in what is read or written.
constexpr BusAddress kUnit{1};

// The groups as letters, in the order of kUnitGroups: D L O I V.
std::string Letters(const std::vector<UnitGroup>& groups) {
  std::string letters;
  // The enumerator's value is the index, so the display must be 0 and the device 4. A sixth group
  // needs a letter here, because index 5 is the string's closing null character.
  for (UnitGroup group : groups) letters += "DLOIV"[static_cast<size_t>(group)];
  return letters;
}

// An empty groups string means that the request touches no group at all.
struct GroupsCase {
  const char* name;
  UnitRequest request;
  const char* groups;
};

class GroupsOfTest : public testing::TestWithParam<GroupsCase> {};

// Comparing strings also fixes the order: GroupsOf has to list the groups from the display
// onwards, whatever the request. Letters returns a std::string, so the text is compared and not
// two pointers.
TEST_P(GroupsOfTest, ARequestTouchesTheGroupsOfTheRegistersItReadsOrWrites) {
  EXPECT_EQ(Letters(GroupsOf(GetParam().request)), GetParam().groups);
}

// The second argument is a number of registers here, but the word to store in Write below.
UnitRequest Read(uint16_t first, uint16_t quantity) { return UnitRequest::Read(kUnit, first, quantity); }
UnitRequest Write(uint16_t register_address, uint16_t value) {
  return UnitRequest::Write(kUnit, register_address, value);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, GroupsOfTest,
    testing::Values(GroupsCase{"display_read", Read(kDisplayRegister, kOneRegister), "D"},
                    GroupsCase{"automatic_reading", Read(kDisplayRegister, kAutoReadQuantity), "DLOI"},
                    GroupsCase{"vacuum_read", Read(kDisplayRegister, kVacuumReadQuantity), "DLOI"},
                    GroupsCase{"display_and_leds", Read(kDisplayRegister, 2), "DL"},
                    GroupsCase{"leds_outputs_and_inputs", Read(kLedRegister, 3), "LOI"},
                    GroupsCase{"leds_read", Read(kLedRegister, kOneRegister), "L"},
                    GroupsCase{"outputs_read", Read(kOutputRegister, kOneRegister), "O"},
                    GroupsCase{"inputs_read", Read(kInputRegister, kOneRegister), "I"},
                    GroupsCase{"outputs_and_inputs", Read(kOutputRegister, 2), "OI"},
                    GroupsCase{"device_read", Read(kDeviceRegister, kOneRegister), "V"},
                    // The display and the device register are read only from their start.
                    GroupsCase{"from_register_0", Read(0, 3), "L"},
                    GroupsCase{"into_the_device_register", Read(99, 2), ""},
                    GroupsCase{"past_the_inputs", Read(5, 2), ""},
                    GroupsCase{"read_of_no_registers", Read(kDisplayRegister, 0), ""},
                    GroupsCase{"display_write", Write(kDisplayRegister, 5), "D"},
                    GroupsCase{"leds_write", Write(kLedRegister, 1), "L"},
                    GroupsCase{"outputs_write", Write(kOutputRegister, 1), "O"},
                    GroupsCase{"mode_write", Write(kDeviceRegister, ModeCommand(UnitMode::kVacuum)), "V"},
                    GroupsCase{"address_change", Write(kDeviceRegister, AddressChangeCommand(7)), "V"},
                    GroupsCase{"reset", Write(kDeviceRegister, ResetCommand()), "V"},
                    GroupsCase{"write_to_no_register_of_ours", Write(50, 1), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// This is the opposite direction to GroupsOf, from a group to its register. The groups are listed
// by hand, so a new one needs its own line.
TEST(RegisterOfTest, EachGroupHasItsOwnRegister) {
  EXPECT_EQ(RegisterOf(UnitGroup::kDisplay), kDisplayRegister);
  EXPECT_EQ(RegisterOf(UnitGroup::kLeds), kLedRegister);
  EXPECT_EQ(RegisterOf(UnitGroup::kOutputs), kOutputRegister);
  EXPECT_EQ(RegisterOf(UnitGroup::kInputs), kInputRegister);
  EXPECT_EQ(RegisterOf(UnitGroup::kDevice), kDeviceRegister);
}

}  // namespace
}  // namespace kvx
