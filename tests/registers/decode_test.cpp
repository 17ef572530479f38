// The one decoder: what an answer says about the request it may answer.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "registers/unit_request.h"
#include "tests/support/hex.h"

namespace kvx {

// Readable failures: the answer as the decoder read it.
void PrintTo(const UnitAnswer& answer, std::ostream* out) {
  // One overload for each alternative of the answer: std::visit compiles only if the visitor
  // accepts all of them, so a new kind of answer needs its overload here too.
  struct Printer {
    std::ostream* out;
    void operator()(const NotAnAnswer&) const { *out << "not an answer"; }
    // int{} turns the one-byte code into a number. Streamed as it is, a uint8_t prints as a
    // character, and exception 2 would come out as an unreadable control character.
    void operator()(const Refused& r) const { *out << "refused, exception " << int{r.exception_code}; }
    void operator()(const WriteAcknowledged& w) const {
      *out << "register " << w.register_address << " took " << w.value;
    }
    void operator()(const AddressMoved& a) const { *out << "moved to " << int{a.new_address.value()}; }
    // The fields are tested one by one, not as alternatives, because one read can fill several of
    // them. A field the read did not cover prints nothing, so an answer without any field prints
    // just "read:". Bytes 80 09 00 06 01 81 read from the LED register on print as "read: leds
    // 12000002 outputs 011 inputs fab 1 10000001".
    void operator()(const ReadAnswer& r) const {
      *out << "read:";
      if (r.display) {
        *out << " display " << r.display->number << " codes";
        for (DigitCode code : r.display->digit_codes) *out << ' ' << static_cast<int>(code);
      }
      if (r.leds) {
        *out << " leds ";
        for (uint8_t led : r.leds->led_state) *out << int{led};
      }
      if (r.outputs) *out << " outputs " << r.outputs->pk1 << r.outputs->pk2 << r.outputs->v12;
      if (r.inputs) {
        *out << " inputs fab " << r.inputs->fab_active << ' ';
        for (bool active : r.inputs->input_active) *out << active;
      }
      // The mode is printed as its raw number, which is there even when it names no UnitMode:
      // version 12 with mode 3 prints "firmware 12 mode 3".
      if (r.device) {
        *out << " device firmware " << int{r.device->firmware_version} << " mode " << int{r.device->mode_number};
      }
    }
  };
  // Picks the overload for the alternative held, so a failed comparison shows which kind of answer
  // came out as well as its values.
  std::visit(Printer{out}, answer);
}

namespace {

// The address opens the frames expected further down (their leading 01). The responses handed to
// Decode are built from a function code and data alone, so it has no part in them.
constexpr BusAddress kUnit{1};

// The quantity matters to the decoder as well as to the frame: a read of n registers is answered
// by a byte count of 2 * n, and an answer with another count is not taken as one to this request.
UnitRequest ReadOf(uint16_t first, uint16_t quantity = kOneRegister) {
  return UnitRequest::Read(kUnit, first, quantity);
}
// The echo of a write holds the register and the quantity but not the value, so the value expected
// in WriteAcknowledged is the one given here. The default serves cases that turn on the register
// or the shape of the echo.
UnitRequest WriteTo(uint16_t register_address, uint16_t value = 0x0001) {
  return UnitRequest::Write(kUnit, register_address, value);
}

// The codes go in the order of digit_codes, from bits 10 and 11 of the register upwards. Left out,
// they are kDigit, whose bits are 0, so the word is then simply the number.
DisplayValue Display(int number, DigitCode code1 = DigitCode::kDigit, DigitCode code2 = DigitCode::kDigit,
                     DigitCode code3 = DigitCode::kDigit) {
  return {number, {code1, code2, code3}};
}
// Text order is IN1 first, the reverse of how the bits are written in the register: "11100000"
// stands for a low byte of 0x07. The string needs a character for each input, as the loop below
// goes by the size of input_active and not by the length of the text.
InputStates Inputs(bool fab, const char* in1_to_in8) {
  InputStates inputs{fab, {}};
  for (size_t n = 0; n < inputs.input_active.size(); ++n) inputs.input_active[n] = in1_to_in8[n] == '1';
  return inputs;
}
// Only modes 0 to 2 are cast to UnitMode. From 3 upwards the typed mode is empty while the raw
// number stays: Device(12, 3) gives version 12, mode number 3 and no UnitMode.
DeviceInfo Device(uint8_t version, uint8_t mode) {
  return {version, mode, mode < 3 ? std::optional(static_cast<UnitMode>(mode)) : std::nullopt};
}

// A read answer of one register's field.
template <class Field>
ReadAnswer Only(std::optional<Field> ReadAnswer::*field, const Field& value) {
  // Starts with all fields empty. As the answers are compared whole, a decoder that filled in a
  // second field would fail the case just like one that got this field wrong.
  ReadAnswer answer;
  // The pointer to member chooses which optional is set, so the same helper serves the display,
  // LEDs, outputs, inputs and device.
  answer.*field = value;
  return answer;
}
ReadAnswer DisplayRead(const DisplayValue& display) { return Only(&ReadAnswer::display, display); }
ReadAnswer InputsRead(const InputStates& inputs) { return Only(&ReadAnswer::inputs, inputs); }
ReadAnswer DeviceRead(const DeviceInfo& device) { return Only(&ReadAnswer::device, device); }

// LEDs 1 green, 2 red, 8 red; PK2 and 12 V on; FAB and inputs 1 and 8 active.
constexpr LedStates kLeds{{1, 2, 0, 0, 0, 0, 0, 2}};
// In the order PK1, PK2, 12 V, from bit 0 up: the register word is 0x0006, binary 110.
constexpr OutputStates kPk2And12V{false, true, true};
// The register word is 0x0181: the high byte 01 is FAB, and the low byte 0x81 has bits 0 and 7
// set, for inputs 1 and 8.
const InputStates kInputs = Inputs(true, "10000001");
// Registers 2 to 4 all zero, as a read of the display's neighbours gives them.
constexpr LedStates kLedsOff{};
// All off is not the same as absent: a register read as zero gives a field that is present with
// nothing on, while a register outside the read leaves its field empty.
constexpr OutputStates kOutputsOff{false, false, false};
const InputStates kInputsOff = Inputs(false, "00000000");

// One request with one response to it, and what Decode must make of the pair. The same bytes can
// mean different things after different requests, so the request is part of the case.
struct DecodeCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // be unique within its suite.
  const char* name;
  UnitRequest request;
  // As received: 3 for a read, 16 for a write, and the same with 0x80 added for a refusal, so 0x83
  // and 0x90.
  uint8_t function;
  // Hex text of what follows the function code, without unit address or checksum. For a read it
  // begins with the byte count: in "02 05 07" two bytes follow, the word 0x0507.
  const char* data;
  UnitAnswer answer;
};

// Carries the parameter only. The suites below share its one test body, and their prefixes keep
// the test names apart.
class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, WhatTheAnswerSays) {
  const DecodeCase& c = GetParam();
  // Equal means the same alternative with the same contents, so an acknowledged write never passes
  // for a move, even where both come from the same echo bytes.
  EXPECT_EQ(Decode(c.request, Response{c.function, FromHex(c.data)}), c.answer);
}

// The low ten bits are the number and the top six are three codes of two bits. 0x0507 splits into
// 0x107 = 263 and, in bits 10 and 11, code 1 for the first digit. 0xE400 has 1, 2 and 3 from the
// first digit to the third. Numbers above 999 are kept as they come, up to 1023, the largest that
// ten bits hold.
INSTANTIATE_TEST_SUITE_P(
    Display, DecodeTest,
    testing::Values(
        DecodeCase{"number_263_digit1_code1", ReadOf(kDisplayRegister), 3, "02 05 07",
                   DisplayRead(Display(263, DigitCode::kDashes))},
        DecodeCase{"number_7", ReadOf(kDisplayRegister), 3, "02 00 07", DisplayRead(Display(7))},
        DecodeCase{"number_42", ReadOf(kDisplayRegister), 3, "02 00 2A", DisplayRead(Display(42))},
        DecodeCase{"number_999", ReadOf(kDisplayRegister), 3, "02 03 E7", DisplayRead(Display(999))},
        DecodeCase{"number_1000", ReadOf(kDisplayRegister), 3, "02 03 E8", DisplayRead(Display(1000))},
        DecodeCase{"number_1023", ReadOf(kDisplayRegister), 3, "02 03 FF", DisplayRead(Display(1023))},
        DecodeCase{"every_digit_code_3", ReadOf(kDisplayRegister), 3, "02 FC 00",
                   DisplayRead(Display(0, DigitCode::kAnyDigit, DigitCode::kAnyDigit, DigitCode::kAnyDigit))},
        DecodeCase{"digit_codes_in_order", ReadOf(kDisplayRegister), 3, "02 E4 00",
                   DisplayRead(Display(0, DigitCode::kDashes, DigitCode::kBlank, DigitCode::kAnyDigit))},
        // The display comes from the first register; the state registers
        // from where the read put them.
        DecodeCase{"automatic_read", ReadOf(kDisplayRegister, kAutoReadQuantity), 3,
                   "0E 05 07 FF FF FF FF FF FF FF FF FF FF FF FF",
                   ReadAnswer{Display(263, DigitCode::kDashes), LedStates{{3, 3, 3, 3, 3, 3, 3, 3}},
                              OutputStates{true, true, true}, Inputs(false, "11111111"), std::nullopt}},
        DecodeCase{"vacuum_read", ReadOf(kDisplayRegister, kVacuumReadQuantity), 3, "0A 05 07 00 00 00 00 00 00 00 00",
                   ReadAnswer{Display(263, DigitCode::kDashes), kLedsOff, kOutputsOff, kInputsOff, std::nullopt}}),
    [](const auto& info) { return std::string(info.param.name); });

// The high byte is compared whole with 1 and the low byte gives the inputs from bit 0 up. 0x0381
// therefore has the same inputs as 0x0181 but FAB inactive, and 0x0507 reads as FAB inactive with
// inputs 1 to 3 active.
INSTANTIATE_TEST_SUITE_P(Inputs, DecodeTest,
                         testing::Values(DecodeCase{"fab_in1_in8_active", ReadOf(kInputRegister), 3, "02 01 81",
                                                    InputsRead(Inputs(true, "10000001"))},
                                         DecodeCase{"fab_byte_3_inactive", ReadOf(kInputRegister), 3, "02 03 81",
                                                    InputsRead(Inputs(false, "10000001"))},
                                         // A display answer after an inputs read cannot be told apart: one
                                         // register was read either way.
                                         DecodeCase{"display_answer_read_as_inputs", ReadOf(kInputRegister), 3,
                                                    "02 05 07", InputsRead(Inputs(false, "11100000"))},
                                         DecodeCase{"nothing_active", ReadOf(kInputRegister), 3, "02 00 00",
                                                    InputsRead(Inputs(false, "00000000"))}),
                         [](const auto& info) { return std::string(info.param.name); });

// High byte version, low byte mode: 0x0C01 is version 12 in mode 1. Both bytes run over their full
// range, and an unnamed mode still counts as an answer.
INSTANTIATE_TEST_SUITE_P(
    Device, DecodeTest,
    testing::Values(
        DecodeCase{"version_12_mode_vacuum", ReadOf(kDeviceRegister), 3, "02 0C 01", DeviceRead(Device(12, 1))},
        DecodeCase{"version_0", ReadOf(kDeviceRegister), 3, "02 00 00", DeviceRead(Device(0, 0))},
        DecodeCase{"version_4_mode_dispenser", ReadOf(kDeviceRegister), 3, "02 04 02", DeviceRead(Device(4, 2))},
        DecodeCase{"version_100", ReadOf(kDeviceRegister), 3, "02 64 00", DeviceRead(Device(100, 0))},
        DecodeCase{"version_123", ReadOf(kDeviceRegister), 3, "02 7B 00", DeviceRead(Device(123, 0))},
        DecodeCase{"version_255", ReadOf(kDeviceRegister), 3, "02 FF 00", DeviceRead(Device(255, 0))},
        DecodeCase{"mode_3_names_no_mode", ReadOf(kDeviceRegister), 3, "02 0C 03", DeviceRead(Device(12, 3))},
        DecodeCase{"mode_255_names_no_mode", ReadOf(kDeviceRegister), 3, "02 0C FF", DeviceRead(Device(12, 255))}),
    [](const auto& info) { return std::string(info.param.name); });

// A word is assigned by its register, counted from the first one read. A read of three from the
// LED register puts 80 09 in LEDs, 00 06 in outputs and 01 81 in inputs; the automatic read starts
// one register earlier, so the same words sit two bytes further on. An LED takes two bits from bit
// 0 up, and outputs use only bits 0 to 2, which is why 0xFFF8 has them all off.
INSTANTIATE_TEST_SUITE_P(
    State, DecodeTest,
    testing::Values(
        DecodeCase{"automatic_reading", ReadOf(kDisplayRegister, kAutoReadQuantity), 3,
                   "0E 01 23 80 09 00 06 01 81 00 00 00 00 00 00",
                   ReadAnswer{Display(0x123), kLeds, kPk2And12V, kInputs, std::nullopt}},
        DecodeCase{"leds_outputs_inputs", ReadOf(kLedRegister, 3), 3, "06 80 09 00 06 01 81",
                   ReadAnswer{std::nullopt, kLeds, kPk2And12V, kInputs, std::nullopt}},
        DecodeCase{"outputs_alone", ReadOf(kOutputRegister), 3, "02 00 06", Only(&ReadAnswer::outputs, kPk2And12V)},
        DecodeCase{"leds_alone", ReadOf(kLedRegister), 3, "02 05 07", Only(&ReadAnswer::leds, LedStatesOf(0x0507))},
        DecodeCase{"display_alone_holds_no_state", ReadOf(kDisplayRegister), 3, "02 01 23",
                   DisplayRead(Display(0x123))},
        DecodeCase{"display_and_leds", ReadOf(kDisplayRegister, 2), 3, "04 01 23 80 09",
                   ReadAnswer{Display(0x123), kLeds, std::nullopt, std::nullopt, std::nullopt}},
        DecodeCase{"led_state_3_kept", ReadOf(kLedRegister), 3, "02 00 03",
                   Only(&ReadAnswer::leds, LedStates{{3, 0, 0, 0, 0, 0, 0, 0}})},
        DecodeCase{"other_output_bits_ignored", ReadOf(kOutputRegister), 3, "02 FF F8",
                   Only(&ReadAnswer::outputs, OutputStates{false, false, false})},
        DecodeCase{"device_register_holds_no_state", ReadOf(kDeviceRegister), 3, "02 0C 01", DeviceRead(Device(12, 1))},
        // Fewer than three data bytes: nothing to show, though it answers.
        DecodeCase{"read_of_no_registers_says_nothing", ReadOf(kDisplayRegister, 0), 3, "00", ReadAnswer{}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write is answered by the echo of its register and quantity.
INSTANTIATE_TEST_SUITE_P(
    Writes, DecodeTest,
    testing::Values(DecodeCase{"leds_written", WriteTo(kLedRegister, 0x8009), 16, "00 02 00 01",
                               WriteAcknowledged{kLedRegister, 0x8009}},
                    DecodeCase{"outputs_written", WriteTo(kOutputRegister, 6), 16, "00 03 00 01",
                               WriteAcknowledged{kOutputRegister, 6}},
                    DecodeCase{"inputs_register_written", WriteTo(kInputRegister), 16, "00 04 00 01",
                               WriteAcknowledged{kInputRegister, 1}},
                    DecodeCase{"reset_written", WriteTo(kDeviceRegister, ResetCommand()), 16, "00 64 00 01",
                               WriteAcknowledged{kDeviceRegister, ResetCommand()}},
                    DecodeCase{"echo_of_another_register", WriteTo(kDeviceRegister, AddressChangeCommand(7)), 16,
                               "00 02 00 01", NotAnAnswer{}},
                    DecodeCase{"echo_of_another_register_to_a_led_write", WriteTo(kLedRegister, 0x0702), 16,
                               "00 64 00 01", NotAnAnswer{}},
                    DecodeCase{"echo_of_another_register_to_an_inputs_write", WriteTo(kInputRegister), 16,
                               "00 64 00 01", NotAnAnswer{}},
                    DecodeCase{"echo_cut_to_one_byte", WriteTo(kDeviceRegister, AddressChangeCommand(7)), 16, "00",
                               NotAnAnswer{}},
                    DecodeCase{"echo_cut_to_three_bytes", WriteTo(kDeviceRegister), 16, "00 64 00", NotAnAnswer{}},
                    DecodeCase{"echo_with_a_byte_more", WriteTo(kDeviceRegister), 16, "00 64 00 01 00", NotAnAnswer{}},
                    DecodeCase{"echo_of_another_quantity", WriteTo(kDeviceRegister), 16, "00 64 00 02", NotAnAnswer{}}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit answers a change of its address from the old address, then moves.
INSTANTIATE_TEST_SUITE_P(
    AddressEcho, DecodeTest,
    testing::Values(DecodeCase{"change_to_7", WriteTo(kDeviceRegister, AddressChangeCommand(7)), 16, "00 64 00 01",
                               AddressMoved{BusAddress(7)}},
                    DecodeCase{"change_to_247", WriteTo(kDeviceRegister, AddressChangeCommand(247)), 16, "00 64 00 01",
                               AddressMoved{BusAddress(247)}},
                    DecodeCase{"change_to_255", WriteTo(kDeviceRegister, AddressChangeCommand(255)), 16, "00 64 00 01",
                               AddressMoved{BusAddress(255)}},
                    // The broadcast address: still a write's echo, but nobody to follow.
                    DecodeCase{"change_to_0_is_no_move", WriteTo(kDeviceRegister, AddressChangeCommand(0)), 16,
                               "00 64 00 01", WriteAcknowledged{kDeviceRegister, AddressChangeCommand(0)}},
                    DecodeCase{"mode_command_is_no_move", WriteTo(kDeviceRegister, ModeCommand(UnitMode::kVacuum)), 16,
                               "00 64 00 01", WriteAcknowledged{kDeviceRegister, ModeCommand(UnitMode::kVacuum)}},
                    DecodeCase{"same_word_to_the_led_register_is_no_move", WriteTo(kLedRegister, 0x0702), 16,
                               "00 02 00 01", WriteAcknowledged{kLedRegister, 0x0702}}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal answers only if its function is the request's with 0x80 added and its data are exactly
// one byte, the exception code. After a read, 0x83 with "02" is Refused{2}, while 0x90 belongs to
// a write and is no answer.
INSTANTIATE_TEST_SUITE_P(
    Refusals, DecodeTest,
    testing::Values(DecodeCase{"read_refused", ReadOf(kDisplayRegister), 0x83, "02", Refused{2}},
                    DecodeCase{"read_of_register_9_refused", ReadOf(9), 0x83, "02", Refused{2}},
                    DecodeCase{"state_read_refused", ReadOf(kLedRegister, 3), 0x83, "02", Refused{2}},
                    DecodeCase{"write_refused", WriteTo(kDeviceRegister), 0x90, "04", Refused{4}},
                    DecodeCase{"refusal_of_another_function", ReadOf(kDisplayRegister), 0x90, "02", NotAnAnswer{}},
                    DecodeCase{"write_refusal_to_a_read", ReadOf(kDisplayRegister), 0x90, "01", NotAnAnswer{}},
                    DecodeCase{"refusal_without_its_code", ReadOf(kDisplayRegister), 0x83, "", NotAnAnswer{}},
                    DecodeCase{"refusal_with_two_codes", ReadOf(kDisplayRegister), 0x83, "02 03", NotAnAnswer{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames that cannot answer the request: the request waits on.
INSTANTIATE_TEST_SUITE_P(
    NotAnswers, DecodeTest,
    testing::Values(DecodeCase{"other_function", ReadOf(kDisplayRegister), 5, "02 05 07", NotAnAnswer{}},
                    DecodeCase{"data_of_one_byte", ReadOf(kDisplayRegister), 3, "00", NotAnAnswer{}},
                    DecodeCase{"data_of_two_bytes", ReadOf(kDeviceRegister), 3, "01 05", NotAnAnswer{}},
                    DecodeCase{"empty_data", ReadOf(kDisplayRegister, kAutoReadQuantity), 3, "", NotAnAnswer{}},
                    DecodeCase{"late_seven_register_answer_after_an_inputs_read", ReadOf(kInputRegister), 3,
                               "0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00", NotAnAnswer{}},
                    DecodeCase{"late_one_register_answer_after_the_automatic_read",
                               ReadOf(kDisplayRegister, kAutoReadQuantity), 3, "02 05 07", NotAnAnswer{}},
                    DecodeCase{"byte_count_not_fitting_the_read", ReadOf(kDisplayRegister, kAutoReadQuantity), 3,
                               "04 01 23 80 09", NotAnAnswer{}},
                    DecodeCase{"byte_count_that_the_data_do_not_hold", ReadOf(kDisplayRegister), 3, "02 05",
                               NotAnAnswer{}},
                    DecodeCase{"data_shorter_than_its_count", ReadOf(kDisplayRegister, kAutoReadQuantity), 3,
                               "0E 01 23 80 09", NotAnAnswer{}},
                    DecodeCase{"data_longer_than_its_count", ReadOf(kDisplayRegister), 3, "02 05 07 00", NotAnAnswer{}},
                    DecodeCase{"byte_count_odd", ReadOf(kDisplayRegister), 3, "03 05 07 00", NotAnAnswer{}},
                    DecodeCase{"read_answer_after_a_write", WriteTo(kDisplayRegister), 3, "02 05 07", NotAnAnswer{}},
                    DecodeCase{"write_answer_to_a_read", ReadOf(kDisplayRegister), 16, "00 01 00 01", NotAnAnswer{}}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x0200 would pass a test for any non-zero high byte, and 0x0300 a test of its lowest bit alone.
// Only equality with 1 gives all three results.
TEST(RegisterValues, FabIsActiveOnlyForAHighByteOf1) {
  EXPECT_TRUE(InputStatesOf(0x0100).fab_active);
  EXPECT_FALSE(InputStatesOf(0x0200).fab_active);
  EXPECT_FALSE(InputStatesOf(0x0300).fab_active);
}

// The round trips show that packing and unpacking agree with one another; the bit positions
// themselves are fixed by the literal words in the cases above.
TEST(RegisterValues, WordsWrittenReadBackTheSame) {
  // Neighbouring LEDs differ, so a state shifted by one place would show. With two bits to an LED
  // the word is 0x6186.
  const std::array<uint8_t, 8> leds{2, 1, 0, 2, 1, 0, 2, 1};
  EXPECT_EQ(LedStatesOf(LedWord(leds)).led_state, leds);
  EXPECT_EQ(OutputStatesOf(OutputWord(true, false, true)), (OutputStates{true, false, true}));
  // 263 is 0x107, and the codes 1, 2 and 3 in the top six bits are 0xE400, so the word is 0xE507:
  // number and codes must not spill into each other.
  EXPECT_EQ(DisplayValueOf(DisplayWord(263, {DigitCode::kDashes, DigitCode::kBlank, DigitCode::kAnyDigit})),
            Display(263, DigitCode::kDashes, DigitCode::kBlank, DigitCode::kAnyDigit));
}

// A typed request builds its own frame, its address in front.
struct FrameCase {
  // Ends up in the test's name, with the same limits on characters and uniqueness as in
  // DecodeCase.
  const char* name;
  UnitRequest request;
  // The whole frame as hex text, including the unit address and the two checksum bytes that the
  // decoder cases leave out.
  const char* wire;
};

// A fixture of its own, because its parameter is a FrameCase and the suites of DecodeTest supply
// DecodeCases.
class UnitRequestFrameTest : public testing::TestWithParam<FrameCase> {};

// Compared as text, so a failure shows both frames in hex. The spacing and upper case of the
// expected strings have to match what ToHex writes.
TEST_P(UnitRequestFrameTest, FrameOnTheWire) { EXPECT_EQ(ToHex(GetParam().request.Frame()), GetParam().wire); }

// Register, quantity and value go high byte first; the CRC at the end goes low byte first and
// covers all the bytes before it. The change of address reads as unit 01, function 10, register 00
// 64, quantity 00 01, byte count 02, value 07 02, then the CRC. The device read and its broadcast
// differ in the address byte alone, and so in the CRC too.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnitRequestFrameTest,
    testing::Values(FrameCase{"read_device", ReadOf(kDeviceRegister), "01 03 00 64 00 01 C5 D5"},
                    FrameCase{"automatic_read", ReadOf(kDisplayRegister, kAutoReadQuantity), "01 03 00 01 00 07 55 C8"},
                    FrameCase{"broadcast_read", UnitRequest::Read(BusAddress::Broadcast(), kDeviceRegister, 1),
                              "00 03 00 64 00 01 C4 04"},
                    FrameCase{"write_leds", WriteTo(kLedRegister, 0x8009), "01 10 00 02 00 01 02 80 09 06 74"},
                    FrameCase{"change_address_to_7", WriteTo(kDeviceRegister, AddressChangeCommand(7)),
                              "01 10 00 64 00 01 02 07 02 2D 85"}),
    [](const auto& info) { return std::string(info.param.name); });

// Three ranges: 0 is the broadcast, 1 to 247 are unit addresses, and 248 to 255 can be held and
// are accepted by Of without being unit addresses.
TEST(BusAddressRanges, UnitsBroadcastAndWhatTheToolAccepts) {
  EXPECT_TRUE(BusAddress::Broadcast().IsBroadcast());
  EXPECT_FALSE(BusAddress::Broadcast().IsUnitAddress());
  EXPECT_TRUE(BusAddress(1).IsUnitAddress());
  EXPECT_TRUE(BusAddress(247).IsUnitAddress());
  // The first value past the unit addresses, next to 247 above as the last one inside.
  EXPECT_FALSE(BusAddress(248).IsUnitAddress());
  EXPECT_EQ(BusAddress::Of(0), BusAddress::Broadcast());
  EXPECT_EQ(BusAddress::Of(255), BusAddress(255));
  // Of has to check the range before narrowing to a byte: cut to eight bits, 256 would become 0,
  // the broadcast address, and -1 would become 255, which is accepted.
  EXPECT_EQ(BusAddress::Of(256), std::nullopt);
  EXPECT_EQ(BusAddress::Of(-1), std::nullopt);
}

}  // namespace
}  // namespace kvx
