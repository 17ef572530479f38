#include <gtest/gtest.h>

#include <array>

#include "registers/register_map.h"
#include "registers/request_catalogue.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

constexpr BusAddress kUnit{1};
constexpr LedStates kLeds1On2Red8Red{{1, 2, 0, 0, 0, 0, 0, 2}};

// Every request the tool sends, from the catalogue, for unit 1 as it goes on
// the wire.
struct RequestCase {
  const char* name;
  UnitRequest request;
  const char* wire;
};

class RequestCatalogueTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestCatalogueTest, FrameOnTheWire) { EXPECT_EQ(ToHex(GetParam().request.Frame()), GetParam().wire); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestCatalogueTest,
    testing::Values(
        RequestCase{"read_device", requests::ReadDevice(kUnit), "01 03 00 64 00 01 C5 D5"},
        RequestCase{"read_display", requests::ReadDisplay(kUnit), "01 03 00 01 00 01 D5 CA"},
        RequestCase{"automatic_read", requests::AutoRead(kUnit), "01 03 00 01 00 07 55 C8"},
        RequestCase{"start_read", requests::ReadDisplayToInputs(kUnit), "01 03 00 01 00 04 15 C9"},
        RequestCase{"vacuum_group_read", requests::ReadVacuum(kUnit), "01 03 00 01 00 05 D4 09"},
        RequestCase{"read_leds", requests::ReadLeds(kUnit), "01 03 00 02 00 01 25 CA"},
        RequestCase{"read_outputs", requests::ReadOutputs(kUnit), "01 03 00 03 00 01 74 0A"},
        RequestCase{"read_inputs", requests::ReadInputs(kUnit), "01 03 00 04 00 01 C5 CB"},
        RequestCase{"write_display_263_digit1_code1",
                    requests::WriteDisplay(kUnit, 263, {DigitCode::kDashes, DigitCode::kDigit, DigitCode::kDigit}),
                    "01 10 00 01 00 01 02 05 07 E5 13"},
        RequestCase{"write_display_zero",
                    requests::WriteDisplay(kUnit, 0, {DigitCode::kDigit, DigitCode::kDigit, DigitCode::kDigit}),
                    "01 10 00 01 00 01 02 00 00 A7 81"},
        RequestCase{"write_leds", requests::WriteLeds(kUnit, kLeds1On2Red8Red), "01 10 00 02 00 01 02 80 09 06 74"},
        RequestCase{"write_outputs_pk1_and_12v", requests::WriteOutputs(kUnit, {true, false, true}),
                    "01 10 00 03 00 01 02 00 05 66 60"},
        RequestCase{"set_mode_vacuum", requests::SetMode(kUnit, UnitMode::kVacuum), "01 10 00 64 00 01 02 00 04 AF B7"},
        RequestCase{"reset", requests::Reset(kUnit), "01 10 00 64 00 01 02 00 01 6F B4"},
        RequestCase{"change_address_to_5", requests::MoveToAddress(kUnit, BusAddress(5)),
                    "01 10 00 64 00 01 02 05 02 2C E5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Register values, high byte first as they are sent.
struct WordCase {
  const char* name;
  uint16_t word;
  const char* wire;
};

class RegisterWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(RegisterWordTest, HighByteThenLowByte) {
  const uint16_t word = GetParam().word;
  // The shift and the mask both yield int, and a braced list does not allow narrowing to uint8_t,
  // so the casts are required.
  EXPECT_EQ(ToHex({static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word & 0xFF)}), GetParam().wire);
}

constexpr std::array<uint8_t, 8> kLedsAllRed = {2, 2, 2, 2, 2, 2, 2, 2};
// The values change from LED to LED, so a wrong order shows. From bit 0 upwards they fill the
// pairs 00, 01, 10 and so on, which makes 0x4924. kLedsAllRed could not reveal such a mix-up.
constexpr std::array<uint8_t, 8> kLedsRising = {0, 1, 2, 0, 1, 2, 0, 1};

// 6F E7 is 999 (0x3E7) with codes 3, 2 and 1 in bits 10, 12 and 14 upwards. A digit with no item
// sets its own field and those above it: digit 1 gives FC, digit 2 gives F0, which with dashes on
// digit 1 makes F4, and digit 3 gives C0. A mode with no item likewise fills the bits from 2 to 7,
// hence 00 FC. Address 261 is 0x105, of which only 05 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisterWordTest,
    testing::Values(WordCase{"display_number_high_bits",
                             DisplayWord(1023, {DigitCode::kDigit, DigitCode::kDigit, DigitCode::kDigit}), "03 FF"},
                    WordCase{"display_codes_in_their_fields",
                             DisplayWord(999, {DigitCode::kAnyDigit, DigitCode::kBlank, DigitCode::kDashes}), "6F E7"},
                    WordCase{"display_no_item_in_digit1_sets_fc",
                             DisplayWord(5, {std::nullopt, DigitCode::kDigit, DigitCode::kDigit}), "FC 05"},
                    WordCase{"display_no_item_in_digit2_sets_f0",
                             DisplayWord(5, {DigitCode::kDashes, std::nullopt, DigitCode::kDigit}), "F4 05"},
                    WordCase{"display_no_item_in_digit3_sets_c0",
                             DisplayWord(5, {DigitCode::kDigit, DigitCode::kDigit, std::nullopt}), "C0 05"},
                    WordCase{"leds_all_red", LedWord(kLedsAllRed), "AA AA"},
                    WordCase{"leds_led1_in_low_bits", LedWord(kLedsRising), "49 24"},
                    WordCase{"outputs_all_off", OutputWord(false, false, false), "00 00"},
                    WordCase{"outputs_pk2_only", OutputWord(false, true, false), "00 02"},
                    WordCase{"outputs_all_on", OutputWord(true, true, true), "00 07"},
                    WordCase{"mode_modbus", ModeCommand(UnitMode::kModbus), "00 00"},
                    WordCase{"mode_dispenser", ModeCommand(UnitMode::kDispenser), "00 08"},
                    WordCase{"mode_no_item_selected", ModeCommand(std::nullopt), "00 FC"},
                    WordCase{"address_255", AddressChangeCommand(255), "FF 02"},
                    WordCase{"address_0", AddressChangeCommand(0), "00 02"},
                    WordCase{"address_above_255_keeps_low_8_bits", AddressChangeCommand(261), "05 02"},
                    WordCase{"reset", ResetCommand(), "00 01"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
