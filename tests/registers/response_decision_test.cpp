/*
 * Checks DecideResponse, which turns an answer's function code and data, together with the request
 * sent last, into the one action for the window. A read's answer carries a byte count and register
 * words but no register address, so the remembered request decides whether a word becomes a
 * display, an inputs or a device reading. Each row passes through the same test body: its hex text
 * becomes bytes, DecideResponse is called, and the result is compared with the expected action.
 * The suites differ only in the rows they feed to it.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "registers/register_map.h"
#include "registers/response_decision.h"
#include "tests/support/hex.h"

namespace kvx {

// Readable failures: what the window would be told to apply.
void PrintTo(const ResponseAction& action, std::ostream* out) {
  // std::visit compiles only if the printer accepts each alternative of the action, so a new kind
  // of action needs its own overload here.
  struct Printer {
    std::ostream* out;
    void operator()(const NoAction&) const { *out << "nothing"; }
    void operator()(const DigitsDone&) const { *out << "digits done"; }
    // The conversion to int makes the address print as a number; a byte-sized integer would be
    // streamed as a character.
    void operator()(const AddressChanged& a) const { *out << "address changed to " << int{a.new_address}; }
    void operator()(const DisplayReading& r) const {
      *out << "display codes " << r.digit_codes[0] << r.digit_codes[1] << r.digit_codes[2] << " text "
           << r.number_text;
    }
    void operator()(const InputReading& r) const {
      *out << "inputs fab " << r.fab_active << " in1..in8 ";
      // Streamed bools come out as 0 and 1, so the printed row has the same form as the string
      // given to Inputs.
      for (bool active : r.input_active) *out << active;
    }
    void operator()(const DeviceReading& r) const {
      *out << "device firmware " << r.firmware_version << " mode " << r.mode_index;
    }
  };
  std::visit(Printer{out}, action);
}

namespace {

// The quantity matters as much as the register: an answer is accepted only if its byte count fits
// it, two bytes for the default of one register.
LatestRequest ReadOf(uint16_t register_address, uint16_t quantity = kOneRegister) {
  return LatestRequestOf(kReadHoldingRegisters, register_address, ReadPayload(quantity));
}

// The value has to be remembered with the request, because a write's echo holds only the register
// and the count. After AddressChangeCommand(7) the echo is 00 64 00 01, register 100 and one
// register, and the 7 can come only from here.
LatestRequest WriteTo(uint16_t register_address, uint16_t value = 0x0001) {
  return LatestRequestOf(kWriteMultipleRegisters, register_address, WritePayload(value));
}

// The first character stands for input 1. The string is indexed without a length check, so it must
// have a character for each input; anything but '1' means inactive.
InputReading Inputs(bool fab, const char* in1_to_in8) {
  InputReading reading{fab, {}};
  for (size_t n = 0; n < reading.input_active.size(); ++n) reading.input_active[n] = in1_to_in8[n] == '1';
  return reading;
}

// One answer and the request before it. The data starts after the function code: a byte count and
// words for a read, a register and a count for a write. The name becomes part of the test's name,
// so it must be unique within its suite and use only letters, digits and underscores.
struct DecisionCase {
  const char* name;
  uint8_t function;
  const char* data;
  LatestRequest latest;
  ResponseAction action;
};

class DecideResponseTest : public testing::TestWithParam<DecisionCase> {};

TEST_P(DecideResponseTest, WhatTheWindowApplies) {
  const DecisionCase& c = GetParam();
  EXPECT_EQ(DecideResponse(c.function, FromHex(c.data), c.latest), c.action);
}

// The low ten bits of the word are the number, and each digit has a two-bit code above them. 05 07
// gives 0x107, which is 263, and bits 10 and 11 give code 1 for the first digit; E4 00 gives the
// codes 1, 2, 3 from bit 10 upwards. The text is padded to three digits, so 42 becomes 042, while
// 1000 keeps its four characters.
INSTANTIATE_TEST_SUITE_P(
    Display, DecideResponseTest,
    testing::Values(
        DecisionCase{"number_263_digit1_code1", 3, "02 05 07", ReadOf(DisplayRegister),
                     DisplayReading{{1, 0, 0}, "263"}},
        DecisionCase{"leading_zeros_kept", 3, "02 00 07", ReadOf(DisplayRegister), DisplayReading{{0, 0, 0}, "007"}},
        DecisionCase{"number_42", 3, "02 00 2A", ReadOf(DisplayRegister), DisplayReading{{0, 0, 0}, "042"}},
        DecisionCase{"number_999", 3, "02 03 E7", ReadOf(DisplayRegister), DisplayReading{{0, 0, 0}, "999"}},
        DecisionCase{"number_1000_four_characters", 3, "02 03 E8", ReadOf(DisplayRegister),
                     DisplayReading{{0, 0, 0}, "1000"}},
        DecisionCase{"number_1023_four_characters", 3, "02 03 FF", ReadOf(DisplayRegister),
                     DisplayReading{{0, 0, 0}, "1023"}},
        DecisionCase{"every_digit_code_3", 3, "02 FC 00", ReadOf(DisplayRegister),
                     DisplayReading{{3, 3, 3}, "000"}},
        DecisionCase{"digit_codes_in_order", 3, "02 E4 00", ReadOf(DisplayRegister),
                     DisplayReading{{1, 2, 3}, "000"}},
        DecisionCase{"automatic_read_first_register_only", 3,
                     "0E 05 07 FF FF FF FF FF FF FF FF FF FF FF FF", ReadOf(DisplayRegister, kAutoReadQuantity),
                     DisplayReading{{1, 0, 0}, "263"}},
        DecisionCase{"vacuum_read_first_register_only", 3, "0A 05 07 00 00 00 00 00 00 00 00",
                     ReadOf(DisplayRegister, kVacuumReadQuantity), DisplayReading{{1, 0, 0}, "263"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The high byte must be exactly 1 for FAB to be active, so 03 does not count although its lowest
// bit is set. In the low byte bit 0 is input 1 and bit 7 is input 8: 07 makes inputs 1 to 3
// active.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DecideResponseTest,
    testing::Values(
        DecisionCase{"fab_in1_in8_active", 3, "02 01 81", ReadOf(InputRegister), Inputs(true, "10000001")},
        DecisionCase{"fab_byte_3_inactive", 3, "02 03 81", ReadOf(InputRegister), Inputs(false, "10000001")},
        DecisionCase{"display_answer_read_as_inputs", 3, "02 05 07", ReadOf(InputRegister),
                     Inputs(false, "11100000")},
        DecisionCase{"nothing_active", 3, "02 00 00", ReadOf(InputRegister), Inputs(false, "00000000")}),
    [](const auto& info) { return std::string(info.param.name); });

// The high byte is the version in hundredths: 7B is 123 and reads 1.23, 04 reads 0.04. The low
// byte is passed on as the mode index without a range check, so 3 and 255 arrive unchanged.
INSTANTIATE_TEST_SUITE_P(
    Device, DecideResponseTest,
    testing::Values(
        DecisionCase{"version_0_12_mode_vacuum", 3, "02 0C 01", ReadOf(DeviceRegister), DeviceReading{"0.12", 1}},
        DecisionCase{"version_0_00", 3, "02 00 00", ReadOf(DeviceRegister), DeviceReading{"0.00", 0}},
        DecisionCase{"version_0_04", 3, "02 04 02", ReadOf(DeviceRegister), DeviceReading{"0.04", 2}},
        DecisionCase{"version_1_00", 3, "02 64 00", ReadOf(DeviceRegister), DeviceReading{"1.00", 0}},
        DecisionCase{"version_1_23", 3, "02 7B 00", ReadOf(DeviceRegister), DeviceReading{"1.23", 0}},
        DecisionCase{"version_2_55", 3, "02 FF 00", ReadOf(DeviceRegister), DeviceReading{"2.55", 0}},
        DecisionCase{"mode_3_selects_no_item", 3, "02 0C 03", ReadOf(DeviceRegister), DeviceReading{"0.12", 3}},
        DecisionCase{"mode_255_selects_no_item", 3, "02 0C FF", ReadOf(DeviceRegister),
                     DeviceReading{"0.12", 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit answers a change of its address from the old address, then moves.
INSTANTIATE_TEST_SUITE_P(
    AddressEcho, DecideResponseTest,
    testing::Values(
        DecisionCase{"change_to_7", 16, "00 64 00 01", WriteTo(DeviceRegister, AddressChangeCommand(7)),
                     AddressChanged{7}},
        DecisionCase{"change_to_247", 16, "00 64 00 01", WriteTo(DeviceRegister, AddressChangeCommand(247)),
                     AddressChanged{247}},
        DecisionCase{"change_to_255", 16, "00 64 00 01", WriteTo(DeviceRegister, AddressChangeCommand(255)),
                     AddressChanged{255}},
        // The broadcast address: still a write's echo, but nobody to follow.
        DecisionCase{"change_to_0_is_no_move", 16, "00 64 00 01", WriteTo(DeviceRegister, AddressChangeCommand(0)),
                     DigitsDone{}},
        DecisionCase{"mode_command_is_no_move", 16, "00 64 00 01", WriteTo(DeviceRegister, ModeCommand(1)),
                     DigitsDone{}},
        DecisionCase{"reset_command_is_no_move", 16, "00 64 00 01", WriteTo(DeviceRegister, ResetCommand()),
                     DigitsDone{}},
        DecisionCase{"echo_of_another_register", 16, "00 02 00 01", WriteTo(DeviceRegister, AddressChangeCommand(7)),
                     DigitsDone{}},
        DecisionCase{"echo_cut_short", 16, "00", WriteTo(DeviceRegister, AddressChangeCommand(7)), DigitsDone{}},
        DecisionCase{"same_word_to_the_led_register", 16, "00 64 00 01", WriteTo(LedRegister, 0x0702),
                     DigitsDone{}}),
    [](const auto& info) { return std::string(info.param.name); });

// A read's answer is dropped unless the latest request was a read of a register that has a
// reading, and its byte count is twice the quantity asked for. 0E is 14 bytes, seven registers, so
// it cannot answer a read of one; without that check a late display answer would be shown as
// inputs. The first two rows do yield an action: a write's echo gives DigitsDone even if it names
// another register than the one written.
INSTANTIATE_TEST_SUITE_P(
    Ignored, DecideResponseTest,
    testing::Values(
        DecisionCase{"write_answer_marks_digits_done", 16, "00 02 00 01", WriteTo(LedRegister), DigitsDone{}},
        DecisionCase{"write_answer_of_any_register", 16, "00 64 00 01", WriteTo(InputRegister), DigitsDone{}},
        DecisionCase{"read_exception", 0x83, "02", ReadOf(DisplayRegister), NoAction{}},
        DecisionCase{"write_exception", 0x90, "01", ReadOf(DisplayRegister), NoAction{}},
        DecisionCase{"other_function", 5, "02 05 07", ReadOf(DisplayRegister), NoAction{}},
        DecisionCase{"read_of_unread_register", 3, "02 05 07", ReadOf(LedRegister), NoAction{}},
        DecisionCase{"no_request_yet", 3, "02 05 07", LatestRequest{}, NoAction{}},
        DecisionCase{"data_of_one_byte", 3, "00", ReadOf(DisplayRegister), NoAction{}},
        DecisionCase{"data_of_two_bytes", 3, "01 05", ReadOf(DeviceRegister), NoAction{}},
        DecisionCase{"late_seven_register_answer_after_an_inputs_read", 3,
                     "0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00", ReadOf(InputRegister), NoAction{}},
        DecisionCase{"late_one_register_answer_after_the_automatic_read", 3, "02 05 07",
                     ReadOf(DisplayRegister, kAutoReadQuantity), NoAction{}},
        DecisionCase{"byte_count_odd", 3, "03 05 07 00", ReadOf(DisplayRegister), NoAction{}},
        DecisionCase{"read_answer_after_a_write", 3, "02 05 07", WriteTo(DisplayRegister), NoAction{}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
