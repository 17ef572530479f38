/*
 * Checks ReadState, which picks the LED, output and input words out of a read's answer. The
 * request supplies the first register and the quantity, and these tell which word belongs to which
 * group; a group the read did not cover stays empty. An answer that does not fit its request
 * yields an empty StateReading. The last two tests check the conversions between words and
 * readings directly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "registers/register_map.h"
#include "registers/state_reading.h"
#include "tests/support/hex.h"

namespace kvx {

// GoogleTest finds this through argument-dependent lookup, so it stands in kvx itself; inside the
// unnamed namespace it would not be found.
void PrintTo(const StateReading& state, std::ostream* out) {
  *out << "leds ";
  // A dash marks a group that was not read, which differs from a group read with everything off.
  if (state.leds) {
    for (uint8_t led : state.leds->led_state) *out << int{led};
  } else {
    *out << "-";
  }
  *out << " outputs ";
  if (state.outputs) {
    *out << state.outputs->pk1 << state.outputs->pk2 << state.outputs->v12;
  } else {
    *out << "-";
  }
  *out << " inputs ";
  if (state.inputs) {
    *out << "fab " << state.inputs->fab_active << " ";
    for (bool active : state.inputs->input_active) *out << active;
  } else {
    *out << "-";
  }
}

namespace {

// There is no default quantity here, since the number of registers read decides which groups are
// expected.
LatestRequest ReadOf(uint16_t register_address, uint16_t quantity) {
  return LatestRequestOf(kReadHoldingRegisters, register_address, ReadPayload(quantity));
}

// LEDs 1 green, 2 red, 8 red; PK2 and 12 V on; FAB and inputs 1 and 8 active.
constexpr LedReading kLeds{{1, 2, 0, 0, 0, 0, 0, 2}};
// The word 00 06: bit 0 is PK1, bit 1 is PK2 and bit 2 is the 12 V output.
constexpr OutputReading kPk2And12V{false, true, true};
// The word 01 81: the high byte 1 is FAB, and bits 0 and 7 of the low byte are inputs 1 and 8.
constexpr InputReading kInputs{true, {true, false, false, false, false, false, false, true}};

struct StateCase {
  const char* name;
  uint8_t function_code;
  const char* data;
  LatestRequest request;
  StateReading expected;
};

class ReadStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(ReadStateTest, TakesTheStateRegistersTheReadCovered) {
  const StateCase& c = GetParam();
  EXPECT_EQ(ReadState(c.function_code, FromHex(c.data), c.request), c.expected);
}

// In the first row the words after the count 0E are 01 23 for the display, 80 09 for the LEDs, 00
// 06 for the outputs and 01 81 for the inputs. Each LED takes two bits from the low end, so 80 09
// gives LED 1 the value 1, LED 2 the value 2 and LED 8 the value 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStateTest,
    testing::Values(
        // The automatic reading: seven registers from the display.
        StateCase{"automatic_reading", 3, "0E 01 23 80 09 00 06 01 81 00 00 00 00 00 00",
                  ReadOf(DisplayRegister, kAutoReadQuantity), {kLeds, kPk2And12V, kInputs}},
        // The read after START: the LEDs, the outputs and the inputs.
        StateCase{"leds_outputs_inputs", 3, "06 80 09 00 06 01 81", ReadOf(LedRegister, 3),
                  {kLeds, kPk2And12V, kInputs}},
        StateCase{"outputs_alone", 3, "02 00 06", ReadOf(OutputRegister, 1), {std::nullopt, kPk2And12V, std::nullopt}},
        // The inputs' own read is shown by the register read first.
        StateCase{"inputs_read_first_are_not_repeated", 3, "02 01 81", ReadOf(InputRegister, 1), {}},
        StateCase{"display_alone_holds_no_state", 3, "02 01 23", ReadOf(DisplayRegister, 1), {}},
        StateCase{"display_and_leds", 3, "04 01 23 80 09", ReadOf(DisplayRegister, 2), {kLeds, std::nullopt, std::nullopt}},
        StateCase{"led_state_3_kept", 3, "02 00 03", ReadOf(LedRegister, 1),
                  {LedReading{{3, 0, 0, 0, 0, 0, 0, 0}}, std::nullopt, std::nullopt}},
        StateCase{"other_output_bits_ignored", 3, "02 FF F8", ReadOf(OutputRegister, 1),
                  {std::nullopt, OutputReading{false, false, false}, std::nullopt}},
        StateCase{"byte_count_not_fitting_the_read", 3, "04 01 23 80 09", ReadOf(DisplayRegister, kAutoReadQuantity), {}},
        StateCase{"data_shorter_than_its_count", 3, "0E 01 23 80 09", ReadOf(DisplayRegister, kAutoReadQuantity), {}},
        StateCase{"empty_data", 3, "", ReadOf(DisplayRegister, kAutoReadQuantity), {}},
        StateCase{"refusal", 0x83, "02", ReadOf(LedRegister, 3), {}},
        StateCase{"write_echo", 16, "00 03 00 01", LatestRequestOf(kWriteMultipleRegisters, OutputRegister,
                                                                   WritePayload(6)), {}},
        StateCase{"device_register_holds_no_state", 3, "02 0C 01", ReadOf(DeviceRegister, 1), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// 0x0300 has the lowest bit of its high byte set and still reads inactive, so the byte is compared
// as a whole and not tested bit by bit.
TEST(StateRegisters, FabIsActiveOnlyForAHighByteOf1) {
  EXPECT_TRUE(InputsOf(0x0100).fab_active);
  EXPECT_FALSE(InputsOf(0x0200).fab_active);
  EXPECT_FALSE(InputsOf(0x0300).fab_active);
}

// The writing and the reading side must agree on the bit order. These LEDs pack into 0x6186, with
// LED 1 in the lowest two bits, and must come back in the same places.
TEST(StateRegisters, WordsWrittenReadBackTheSame) {
  const std::array<uint8_t, 8> leds{2, 1, 0, 2, 1, 0, 2, 1};
  EXPECT_EQ(LedsOf(LedWord(leds)).led_state, leds);
  EXPECT_EQ(OutputsOf(OutputWord(true, false, true)), (OutputReading{true, false, true}));
}

}  // namespace
}  // namespace kvx
