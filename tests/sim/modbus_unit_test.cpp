/*
 * Feeds raw Modbus RTU bytes straight into the device model, with no line and no real clock, and
 * compares what it would send as hex text. AnswerTo does both halves: it feeds the bytes at a
 * fixed instant, then drains all pending output, however late it is due. One table pins the exact
 * answers, checksums included; the tests after it check what commands leave behind in the model.
 * The last group checks that the receiver finds the next request after noise, broken frames or a
 * split delivery.
 */
#include <gtest/gtest.h>

#include "sim/device_model.h"
#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"

namespace kvx::sim {
namespace {

// Every register from 1 to 7 gets a different non-zero value, so an answer with registers swapped
// or shifted cannot match.
DeviceModel UnitWithValues() {
  DeviceModel model;
  UnitState& state = model.state();
  state.display = 0x0507;
  state.leds = 0x8009;
  state.outputs = 0x0005;
  state.inputs = 0x0181;
  state.registers_5_to_7 = {0x1111, 0x2222, 0x3333};
  return model;
}

struct AnswerCase {
  const char* name;
  // A whole frame: address, function, data, then the CRC with its low byte first.
  const char* request;
  const char* answer;  // "" when the unit stays silent
};

class ModbusAnswers : public testing::TestWithParam<AnswerCase> {};

TEST_P(ModbusAnswers, AnswersOnTheWire) {
  DeviceModel model = UnitWithValues();
  EXPECT_EQ(AnswerTo(model, GetParam().request), GetParam().answer);
}

// A refusal sets the top bit of the function code, 03 to 83 or 10 to 90, and adds a reason: 01 for
// a function not served, 02 for an address, 03 for a bad quantity or byte count. A range is
// refused whole if any register in it is missing: two from 0x63 cover 99 and 100, and only 100
// exists. A read answer counts bytes, so seven registers give 0E.
INSTANTIATE_TEST_SUITE_P(
    Unit, ModbusAnswers,
    testing::Values(
        AnswerCase{"read_device_register", "01 03 00 64 00 01 C5 D5", "01 03 02 0C 00 BD 44"},
        AnswerCase{"read_display", "01 03 00 01 00 01 D5 CA", "01 03 02 05 07 FA D6"},
        AnswerCase{"read_inputs", "01 03 00 04 00 01 C5 CB", "01 03 02 01 81 79 B4"},
        AnswerCase{"automatic_reading_seven_registers", "01 03 00 01 00 07 55 C8",
                   "01 03 0E 05 07 80 09 00 05 01 81 11 11 22 22 33 33 A3 F4"},
        AnswerCase{"reading_five_registers", "01 03 00 01 00 05 D4 09", "01 03 0A 05 07 80 09 00 05 01 81 11 11 D2 7E"},
        AnswerCase{"write_display", "01 10 00 01 00 01 02 05 07 E5 13", "01 10 00 01 00 01 50 09"},
        AnswerCase{"write_leds", "01 10 00 02 00 01 02 80 09 06 74", "01 10 00 02 00 01 A0 09"},
        AnswerCase{"write_outputs", "01 10 00 03 00 01 02 00 05 66 60", "01 10 00 03 00 01 F1 C9"},
        AnswerCase{"set_mode", "01 10 00 64 00 01 02 00 04 AF B7", "01 10 00 64 00 01 40 16"},
        AnswerCase{"reset_is_answered_first", "01 10 00 64 00 01 02 00 01 6F B4", "01 10 00 64 00 01 40 16"},
        AnswerCase{"address_change_answered_from_the_old_address", "01 10 00 64 00 01 02 05 02 2C E5",
                   "01 10 00 64 00 01 40 16"},
        AnswerCase{"read_unknown_register", "01 03 00 32 00 01 25 C5", "01 83 02 C0 F1"},
        AnswerCase{"read_running_past_register_7", "01 03 00 07 00 02 75 CA", "01 83 02 C0 F1"},
        AnswerCase{"read_running_past_register_100", "01 03 00 63 00 02 34 15", "01 83 02 C0 F1"},
        AnswerCase{"write_to_the_inputs", "01 10 00 04 00 01 02 00 01 66 14", "01 90 02 CD C1"},
        AnswerCase{"read_of_no_registers", "01 03 00 01 00 00 14 0A", "01 83 03 01 31"},
        AnswerCase{"byte_count_not_matching_quantity", "01 10 00 01 00 01 04 00 00 00 01 F3 90", "01 90 03 0C 01"},
        AnswerCase{"other_function_code", "01 06 00 01 00 05 18 09", "01 86 01 83 A0"},
        AnswerCase{"other_function_with_a_byte_count", "01 0F 00 01 00 08 01 FF 83 15", "01 8F 01 85 F0"},
        AnswerCase{"request_for_another_unit", "02 03 00 64 00 01 C5 E6", ""},
        AnswerCase{"broadcast_not_answered", "00 10 00 01 00 01 02 05 07 E8 83", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModbusCommands, WritesAndCommandsChangeTheUnit) {
  // One model for the whole test, as each step relies on the state the earlier ones left.
  DeviceModel model;
  AnswerTo(model, "01 10 00 01 00 01 02 05 07 E5 13");
  AnswerTo(model, "01 10 00 02 00 01 02 80 09 06 74");
  AnswerTo(model, "01 10 00 03 00 01 02 00 05 66 60");
  AnswerTo(model, "01 10 00 64 00 01 02 00 04 AF B7");
  EXPECT_EQ(model.state().display, 0x0507);
  EXPECT_EQ(model.state().leds, 0x8009);
  EXPECT_EQ(model.state().outputs, 0x0005);
  // The 0x0004 written to register 100 comes back as 1 in the low byte, since the mode sits two
  // bits up in the command. The high byte stays 0C.
  EXPECT_EQ(AnswerTo(model, "01 03 00 64 00 01 C5 D5"), "01 03 02 0C 01 7C 84");

  AnswerTo(model, "01 10 00 64 00 01 02 05 02 2C E5");
  EXPECT_EQ(model.state().address, 5);
  EXPECT_EQ(AnswerTo(model, "01 03 00 64 00 01 C5 D5"), "");
  // The mode set under address 1 is still there: changing the address touches nothing else that
  // this register shows.
  EXPECT_EQ(AnswerTo(model, "05 03 00 64 00 01 C4 51"), "05 03 02 0C 01 8D 44");
}

// Address 0 reaches the unit like its own, but the answer table above expects silence for the same
// frame, so only the state can show it was obeyed.
TEST(ModbusCommands, BroadcastIsObeyed) {
  DeviceModel model;
  AnswerTo(model, "00 10 00 01 00 01 02 05 07 E8 83");
  EXPECT_EQ(model.state().display, 0x0507);
}

TEST(ModbusCommands, ResetStartsTheBootloaderAndSilencesModbus) {
  DeviceModel model;
  AnswerTo(model, "01 10 00 64 00 01 02 00 01 6F B4");
  EXPECT_EQ(model.mode(), UnitMode::kBootloader);
  // The same request is answered in Modbus mode; in the bootloader it gets nothing, not even an
  // exception.
  EXPECT_EQ(AnswerTo(model, "01 03 00 64 00 01 C5 D5"), "");
}

// Bytes that make no frame are dropped, and the next request is answered.
struct ResyncCase {
  const char* name;
  const char* bytes;
  const char* answer;
};

// The table's cases are listed as Unit/Resynchronisation, which lets the plain TESTs below use the
// same suite name without a fixture clash.
class Resynchronisation : public testing::TestWithParam<ResyncCase> {};

TEST_P(Resynchronisation, AnswersTheNextRequest) {
  DeviceModel model;
  EXPECT_EQ(AnswerTo(model, GetParam().bytes), GetParam().answer);
}

// A failed frame must not take the bytes after it along. The cut-off write promises 7 + 2 + 2 = 11
// bytes, which would swallow 01 03 00 64 from the real request, so the search has to resume inside
// them. The write claiming FE bytes would need 263, more than the 256 an RTU frame may have, and
// must not be waited for.
INSTANTIATE_TEST_SUITE_P(
    Unit, Resynchronisation,
    testing::Values(
        ResyncCase{"garbage_before_a_request", "FF 00 13 01 01 03 00 64 00 01 C5 D5", "01 03 02 0C 00 BD 44"},
        ResyncCase{"bad_crc_then_a_request", "01 03 00 64 00 01 C5 D6 01 03 00 64 00 01 C5 D5", "01 03 02 0C 00 BD 44"},
        ResyncCase{"start_of_a_write_then_a_request", "01 10 00 01 00 01 02 01 03 00 64 00 01 C5 D5",
                   "01 03 02 0C 00 BD 44"},
        ResyncCase{"write_claiming_too_many_bytes_then_a_request", "01 10 00 01 00 7F FE 01 03 00 64 00 01 C5 D5",
                   "01 03 02 0C 00 BD 44"},
        ResyncCase{"bootloader_frame_while_on_modbus", "4D 66 01 4B FF 01 03 00 64 00 01 C5 D5",
                   "01 03 02 0C 00 BD 44"},
        ResyncCase{"request_for_another_unit_then_ours", "02 03 00 64 00 01 C5 E6 01 03 00 64 00 01 C5 D5",
                   "01 03 02 0C 00 BD 44"},
        ResyncCase{"two_requests_in_one_piece", "01 03 00 64 00 01 C5 D5 01 03 00 04 00 01 C5 CB",
                   "01 03 02 0C 00 BD 44 01 03 02 00 00 B8 44"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Resynchronisation, RequestsSplitAtEveryOffsetAreAnsweredOnce) {
  const char* requests[] = {"01 03 00 64 00 01 C5 D5", "01 10 00 01 00 01 02 05 07 E5 13", "01 06 00 01 00 05 18 09"};
  for (const char* request : requests) {
    const Bytes frame = FromHex(request);
    DeviceModel whole;
    const std::string expected = AnswerTo(whole, request);
    // Both pieces are non-empty at every cut; the 8, 11 and 8 byte requests give 24 cuts, each on
    // a fresh model.
    for (size_t cut = 1; cut < frame.size(); ++cut) {
      DeviceModel model;
      model.Feed(std::span(frame).first(cut), kStart);
      // Draining up to the end of time shows that nothing is queued at all, not merely that
      // nothing is due yet.
      EXPECT_TRUE(model.TakeOutput(Clock::time_point::max()).empty()) << request << " cut " << cut;
      model.Feed(std::span(frame).subspan(cut), kStart);
      // A second answer would double the string, so equality also proves there was just one.
      EXPECT_EQ(AllStillToBeSent(model), expected) << request << " cut " << cut;
    }
  }
}

TEST(Resynchronisation, LongGarbageThenARequest) {
  DeviceModel model;
  Bytes noise(4096);
  // 37 is odd, so the low byte runs through all 256 values before it repeats, 16 times over in
  // 4096 bytes.
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
  model.Feed(noise, kStart);
  // Output from the noise was not drained, so any answer to it would appear here in front of the
  // expected one.
  EXPECT_EQ(AnswerTo(model, "01 03 00 64 00 01 C5 D5"), "01 03 02 0C 00 BD 44");
}

}  // namespace
}  // namespace kvx::sim
