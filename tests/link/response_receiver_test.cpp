/*
 * Checks how the receiver turns arbitrary chunks of line traffic into whole answers of one unit.
 * Most tests write traffic as hex text and push it through one helper that appends a chunk, parses
 * until nothing more comes out, and returns the answers as text to compare. What stays in the
 * receiver between steps is the state under test, so the tests also look at its buffer and its
 * count of frames with a bad CRC. Hand-written scripts cover single situations, while a table of
 * valid answers is run through many chunkings, alone, behind noise and damaged. The last tests
 * work at the 255-byte limit of the buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/crc16.h"
#include "link/response_receiver.h"
#include "tests/link/response_text.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// The wire texts below start with this address and carry CRCs computed over it, so changing it
// would mean rewriting those frames.
constexpr uint8_t kUnit = 1;
// In a script, this step stands for a request going out.
constexpr const char* kRequest = "request";

// Feeds each chunk the way the window does (append, then parse) and collects
// every response handed over.
std::vector<std::string> Feed(ResponseReceiver& receiver, const std::vector<std::string>& steps, uint8_t unit = kUnit) {
  // The receiver belongs to the caller and is not reset here, so a second call goes on with
  // whatever the first one left held.
  std::vector<std::string> handed;
  for (const std::string& step : steps) {
    // This compares the text itself, not pointers. The word is no hex, so it cannot be mistaken
    // for a chunk.
    if (step == kRequest) {
      // A request only clears what is held; nothing is parsed until the next chunk arrives.
      receiver.Reset();
      continue;
    }
    // One chunk can complete several answers, so the parse after it is repeated until it gives
    // nothing. With a single parse, the second answer of "two answers in one chunk" would be
    // missing from this step.
    receiver.Append(FromHex(step));
    while (auto response = receiver.ParseResponse(unit)) handed.push_back(ResponseText(*response));
  }
  return handed;
}

// What is held shows in what the next steps bring: `then` is fed after the
// buffer is checked, and hands over `handed_then`.
struct ScriptCase {
  // Becomes the last part of the test's name, so it must be unique within the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::string> steps;
  // Each entry is the function code, a colon and the data, without address and CRC: "01 03 02 00
  // 2A 39 9B" gives "03: 02 00 2A".
  std::vector<std::string> handed;
  // Compared as text, so it must be spelled as ToHex writes it: capitals, with one space between
  // bytes.
  const char* buffer_after;
  // May be left out together with handed_then: no steps hand over nothing, and the last check then
  // holds by itself.
  std::vector<std::string> then = {};
  std::vector<std::string> handed_then = {};
};

class ReceiverScriptTest : public testing::TestWithParam<ScriptCase> {};

// One receiver serves both feeds, so bytes held after the first can be completed by the second.
TEST_P(ReceiverScriptTest, HandsOverAndHolds) {
  const ScriptCase& c = GetParam();
  ResponseReceiver receiver;
  EXPECT_EQ(Feed(receiver, c.steps), c.handed);
  // Must come before the second feed, which changes the buffer.
  EXPECT_EQ(ToHex(receiver.RxBuffer()), c.buffer_after);
  EXPECT_EQ(Feed(receiver, c.then), c.handed_then);
}

// The claimed length decides when a start is judged: function 03 takes 3 bytes, its byte count and
// 2 of CRC, function 10 takes 8, the others 5. In "01 01 03 02 00" the first 01 claims 5 bytes and
// fails, while the second claims 3 + 2 + 2 = 7 and waits. The failed byte stays in the buffer
// until that frame is settled. A byte count of FB would need 3 + 251 + 2 = 256 bytes, more than
// the buffer takes, so that frame is judged as 5 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceiverScriptTest,
    testing::Values(
        ScriptCase{"display_answer_in_one_chunk", {"01 03 02 00 2A 39 9B"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"address_byte_alone_then_the_rest", {"01", "03 02 00 2A 39 9B"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"split_after_four_bytes", {"01 03 02 00", "2A 39 9B"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"mended_split_after_five_bytes_now_accepted", {"01 03 02 00 2A", "39 9B"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"incomplete_answer_held_without_timeout",
                   {"01 03 02 00 2A"},
                   {},
                   "01 03 02 00 2A",
                   {"39 9B"},
                   {"03: 02 00 2A"}},
        ScriptCase{"leading_noise_dropped_with_the_frame", {"FF 00 01 03 02 00 2A 39 9B"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"mended_false_start_at_an_earlier_address_byte_gives_way_to_the_answer",
                   {"01 FF 01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"},
                   ""},
        // The noise claims 6 bytes, and fails on the first 6 of the answer.
        ScriptCase{"mended_noise_like_a_read_answer_gives_way_to_the_answer",
                   {"01 03 01 03 02 00 00 B8 44"},
                   {"03: 02 00 00"},
                   ""},
        ScriptCase{"false_start_failing_before_the_answer_is_whole_holds_the_answer_start",
                   {"01 01 03 02 00"},
                   {},
                   "01 01 03 02 00",
                   {"00 B8 44"},
                   {"03: 02 00 00"}},
        ScriptCase{"exception_answer", {"01 83 02 C0 F1"}, {"83: 02"}, ""},
        ScriptCase{"write_answer", {"01 10 00 01 00 01 50 09"}, {"10: 00 01 00 01"}, ""},
        ScriptCase{"unknown_function_checked_after_four_bytes", {"01 05 02", "A2 91"}, {"05: 02"}, ""},
        ScriptCase{"chunk_without_address_byte_dropped", {"21"}, {}, ""},
        ScriptCase{"request_discards_held_part_of_an_answer",
                   {"01 03 02 00", kRequest, "01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{"altered_crc_dropped_then_next_answer_handled",
                   {"01 03 02 00 2A 39 9C", "01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{"mended_two_answers_in_one_chunk_both_handed_over",
                   {"01 03 02 00 2A 39 9B 01 10 00 01 00 01 50 09"},
                   {"03: 02 00 2A", "10: 00 01 00 01"},
                   ""},
        ScriptCase{"mended_stray_byte_after_the_answer_in_the_same_chunk_dropped_alone",
                   {"01 03 02 00 2A 39 9B FF"},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{
            "mended_stray_zero_after_the_answer_dropped_alone", {"01 03 02 00 2A 39 9B 00"}, {"03: 02 00 2A"}, ""},
        ScriptCase{"start_of_the_next_answer_after_an_answer_held",
                   {"01 03 02 00 2A 39 9B 01 03"},
                   {"03: 02 00 2A"},
                   "01 03",
                   {"02 00 2A 39 9B"},
                   {"03: 02 00 2A"}},
        ScriptCase{"answer_with_the_start_of_the_next_completed_by_the_next_chunk",
                   {"01 03 02 00 2A 39 9B 01 03 02", "00 2A 39 9B"},
                   {"03: 02 00 2A", "03: 02 00 2A"},
                   ""},
        ScriptCase{"mended_answer_after_a_bad_crc_in_the_same_chunk_handed_over",
                   {"01 03 02 00 2A 39 9C 01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{"request_discards_bytes_held_after_an_answer",
                   {"01 03 02 00 2A 39 9B 01 03", kRequest},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{"mended_held_start_that_fails_gives_way_to_a_later_address_byte",
                   {"01 05", "01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"},
                   ""},
        ScriptCase{"answer_of_another_unit_dropped", {"02 03 02 00 2A 7D 9B"}, {}, ""},
        // The frame held from the 01 fails once the next answer comes, and
        // gives way to it.
        ScriptCase{"answer_of_another_unit_with_our_address_inside_starts_a_frame",
                   {"02 03 02 01 2A 7C 0B"},
                   {},
                   "02 03 02 01 2A 7C 0B",
                   {"01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"}},
        ScriptCase{"bad_crc_with_no_address_byte_after_its_start_dropped_whole",
                   {"01 03 02 00 2A 39 9C FF"},
                   {},
                   "",
                   {"01 03 02 00 2A 39 9B"},
                   {"03: 02 00 2A"}},
        ScriptCase{"byte_count_too_long_for_the_buffer_checked_after_four_bytes", {"01 03 FB 61 73"}, {"03: FB"}, ""},
        ScriptCase{"empty_chunk_keeps_searching", {""}, {}, "", {"01 03 02 00 2A 39 9B"}, {"03: 02 00 2A"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every valid answer of the register map, as it must be handed over.
struct AnswerCase {
  const char* name;
  // A whole frame from address to CRC. The CRC must be right, since other tests damage it on
  // purpose.
  const char* wire;
  // For function 03 the byte count is part of the data, so a read with no registers still hands
  // over "03: 00".
  const char* handed;
};

// The rows cover each way a length is found: by byte count (seven registers: 3 + 14 + 2 = 19
// bytes), fixed at 8 for writes, and 5 for exceptions and unknown functions. Some hold a 01 in
// their data, which must not be taken for a new start while the frame around it is good.
const AnswerCase kValidAnswers[] = {
    {"display_42", "01 03 02 00 2A 39 9B", "03: 02 00 2A"},
    {"display_263_digit1_code1", "01 03 02 05 07 FA D6", "03: 02 05 07"},
    {"device_version_0_12_mode_1", "01 03 02 0C 01 7C 84", "03: 02 0C 01"},
    {"inputs_fab_in1_in8", "01 03 02 01 81 79 B4", "03: 02 01 81"},
    {"inputs_fab_byte_3", "01 03 02 03 81 78 D4", "03: 02 03 81"},
    {"auto_read_seven_registers", "01 03 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00 E1 57",
     "03: 0E 05 07 00 00 00 00 00 00 00 00 00 00 00 00"},
    {"read_with_byte_count_zero", "01 03 00 20 F0", "03: 00"},
    {"read_exception", "01 83 02 C0 F1", "83: 02"},
    {"write_exception", "01 90 01 8D C0", "90: 01"},
    {"write_display_answer", "01 10 00 01 00 01 50 09", "10: 00 01 00 01"},
    {"write_led_answer", "01 10 00 02 00 01 A0 09", "10: 00 02 00 01"},
    {"write_output_answer", "01 10 00 03 00 01 F1 C9", "10: 00 03 00 01"},
    {"write_device_answer", "01 10 00 64 00 01 40 16", "10: 00 64 00 01"},
    {"unknown_function_answer", "01 05 02 A2 91", "05: 02"},
};

// The chunkings a port may deliver: every split in two, and byte by byte.
std::vector<std::vector<std::string>> Chunkings(const Bytes& wire) {
  std::vector<std::vector<std::string>> chunkings;
  // Starts at 1 and stops before the size, so neither piece is empty. A 7-byte answer gives 6
  // splits and, with the byte-by-byte one, 7 chunkings.
  for (size_t split = 1; split < wire.size(); ++split) {
    chunkings.push_back({ToHex(Bytes(wire.begin(), wire.begin() + static_cast<ptrdiff_t>(split))),
                         ToHex(Bytes(wire.begin() + static_cast<ptrdiff_t>(split), wire.end()))});
  }
  // Here every prefix of the frame gets a parse of its own, so a length judged too early would
  // show.
  std::vector<std::string> byte_by_byte;
  for (uint8_t byte : wire) byte_by_byte.push_back(ToHex({byte}));
  chunkings.push_back(byte_by_byte);
  return chunkings;
}

TEST(ReceiverReassemblyTest, ValidAnswerInAnyChunkingHandedOverOnce) {
  for (const AnswerCase& answer : kValidAnswers) {
    for (const auto& chunks : Chunkings(FromHex(answer.wire))) {
      SCOPED_TRACE(std::string(answer.name) + " as " + testing::PrintToString(chunks));
      // A new receiver for each chunking, so that a failure in one cannot spoil the next.
      ResponseReceiver receiver;
      // Comparing whole lists catches an answer handed over twice as well as one that is lost.
      EXPECT_EQ(Feed(receiver, chunks), std::vector<std::string>{answer.handed});
      EXPECT_TRUE(receiver.RxBuffer().empty());
      // Searching again: the same answer once more is handed over once more.
      EXPECT_EQ(Feed(receiver, {answer.wire}), std::vector<std::string>{answer.handed});
    }
  }
}

TEST(ReceiverReassemblyTest, AnswerForAnotherUnitAddressNeverHandedOver) {
  // If an answer held this byte, it would count as a possible frame start and be kept, and the
  // check for an empty buffer would fail.
  constexpr uint8_t kOtherUnit = 0x42;  // a byte value none of the answers holds
  for (const AnswerCase& answer : kValidAnswers) {
    for (const auto& chunks : Chunkings(FromHex(answer.wire))) {
      SCOPED_TRACE(std::string(answer.name) + " as " + testing::PrintToString(chunks));
      ResponseReceiver receiver;
      EXPECT_TRUE(Feed(receiver, chunks, kOtherUnit).empty());
      EXPECT_TRUE(receiver.RxBuffer().empty());
    }
  }
}

// What a line puts in front of an answer: bytes no answer starts with, and
// bytes that look like the unit's address and the start of a frame, whose
// CRC fails on the answer's own bytes.
const char* const kNoisesBefore[] = {
    "00", "02", "FF 00", "FF 00 7E", "01", "01 01", "01 03", "01 FF", "01 01 01", "01 00 01",
};

// Every false start in the noises claims a length that ends within even the shortest answer, 5
// bytes, so it fails in time and gives way. New noises must keep to this: "01 10" claims 8 bytes,
// but with a 5-byte answer only 7 come, and the answer would stay held.
TEST(ReceiverReassemblyTest, LeadingNoiseInAnyChunkingSkipped) {
  for (const char* noise : kNoisesBefore) {
    for (const AnswerCase& answer : kValidAnswers) {
      for (const auto& chunks : Chunkings(FromHex(std::string(noise) + " " + answer.wire))) {
        SCOPED_TRACE(std::string(answer.name) + " after " + noise + " as " + testing::PrintToString(chunks));
        ResponseReceiver receiver;
        EXPECT_EQ(Feed(receiver, chunks), std::vector<std::string>{answer.handed});
        EXPECT_TRUE(receiver.RxBuffer().empty());
        // A start that fails its CRC is not counted when a good answer begins inside the bytes it
        // claimed.
        EXPECT_EQ(receiver.FramesFailingCrc(), 0u) << "noise told as a damaged frame";
      }
    }
  }
}

// The bad frame may leave a start of its own behind. "01 03 02 01 81 79 B5" fails, but its inner
// "01 81 79 B5" is one byte short of 5 and waits; the first byte of the next answer completes it,
// it fails, and the answer is still found.
TEST(ReceiverReassemblyTest, BrokenCrcInAnyChunkingDroppedAndNextAnswerHandled) {
  for (const char* noise : {"", "FF 00", "01", "01 03"}) {
    for (const AnswerCase& answer : kValidAnswers) {
      Bytes broken = FromHex(std::string(noise) + " " + answer.wire);
      // Changes one bit in the last CRC byte, for example 9B to 9A, so the length stays right and
      // only the check fails.
      broken.back() ^= 0x01;
      // A copy, not a reference, because the good answer is added to it as a last chunk.
      for (auto chunks : Chunkings(broken)) {
        SCOPED_TRACE(std::string(answer.name) + " after " + noise + " as " + testing::PrintToString(chunks));
        chunks.push_back(answer.wire);
        ResponseReceiver receiver;
        EXPECT_EQ(Feed(receiver, chunks), std::vector<std::string>{answer.handed});
        // Still one when the noise before it made a false start too: failed starts that overlap
        // count as a single damaged frame.
        EXPECT_EQ(receiver.FramesFailingCrc(), 1u);
      }
    }
  }
}

// Noise before a held start is not trimmed while the frame is collected, so it uses up room in the
// buffer.
TEST(ReceiverStateTest, HeldFrameStartKeptWithTheNoiseBeforeItWhileCollecting) {
  ResponseReceiver receiver;
  Feed(receiver, {"FF 01 03"});
  EXPECT_EQ(ToHex(receiver.RxBuffer()), "FF 01 03");
  // The frame starts at the 01; the noise goes with it.
  EXPECT_EQ(Feed(receiver, {"02 00 2A 39 9B"}), std::vector<std::string>{"03: 02 00 2A"});
  EXPECT_TRUE(receiver.RxBuffer().empty());
}

// Nothing is held here because no 01 follows the failed start; with one, the bytes from the frame
// could stay as a possible new start.
TEST(ReceiverStateTest, FrameWithABadCrcIsNeitherHandedOverNorHeld) {
  ResponseReceiver receiver;
  receiver.Append(FromHex("01 03 02 00 2A 39 9C"));
  EXPECT_FALSE(receiver.ParseResponse(kUnit).has_value());
  EXPECT_TRUE(receiver.RxBuffer().empty());
}

// Append only stores, so even a complete answer waits, noise included, until a parse is asked for.
TEST(ReceiverStateTest, AppendDoesNotParse) {
  ResponseReceiver receiver;
  receiver.Append(FromHex("FF 01 03 02 00 2A 39 9B"));
  EXPECT_EQ(ToHex(receiver.RxBuffer()), "FF 01 03 02 00 2A 39 9B");
  // The parse that follows takes it all.
  const auto response = receiver.ParseResponse(kUnit);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(ResponseText(*response), "03: 02 00 2A");
  EXPECT_TRUE(receiver.RxBuffer().empty());
}

TEST(ReceiverStateTest, UnitAddressIsTheOneGivenAtParseTime) {
  ResponseReceiver receiver;
  // An unfinished frame of unit 5. Parsing it for unit 5 would hold it, but parsing it for unit 1
  // finds no start and loses it, so the address must be right at every parse.
  receiver.Append(FromHex("05 03 02 00 2A"));
  EXPECT_FALSE(receiver.ParseResponse(1).has_value());  // no byte 01: dropped
  receiver.Append(FromHex("05 10 00 01 00 01 51 8D"));
  const auto response = receiver.ParseResponse(5);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(ResponseText(*response), "10: 00 01 00 01");
}

// What the line statistics count as frames with a bad CRC: damaged frames,
// not noise that only looked like the start of the answer behind it.
struct FailingCrcCase {
  const char* name;
  std::vector<std::string> steps;
  // The total after all steps, not a count for each step.
  uint64_t failing_crc;
};

class FailingCrcTest : public testing::TestWithParam<FailingCrcCase> {};

// The answers handed over are ignored here; only the counter is judged.
TEST_P(FailingCrcTest, DamagedFramesCountedOnce) {
  ResponseReceiver receiver;
  Feed(receiver, GetParam().steps);
  EXPECT_EQ(receiver.FramesFailingCrc(), GetParam().failing_crc);
}

// The count does not depend on chunking, and it adds up over chunks. In "01 01 03 02 00 00 B8 45"
// both the first 01 and the frame behind it fail, yet they overlap and count once.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingCrcTest,
    testing::Values(FailingCrcCase{"damaged_answer_alone", {"01 03 02 00 2A 39 9C"}, 1},
                    FailingCrcCase{"damaged_answer_byte_by_byte", {"01", "03", "02", "00", "2A", "39", "9C"}, 1},
                    FailingCrcCase{"damaged_answer_then_a_good_one", {"01 03 02 00 2A 39 9C 01 03 02 00 2A 39 9B"}, 1},
                    FailingCrcCase{"two_damaged_answers", {"01 03 02 00 2A 39 9C", "01 03 02 00 2A 39 9C"}, 2},
                    FailingCrcCase{"noise_like_the_address_then_the_answer", {"01 01 03 02 00", "00 B8 44"}, 0},
                    FailingCrcCase{"noise_like_a_frame_start_then_the_answer", {"01 03 01 03 02 00 00 B8 44"}, 0},
                    FailingCrcCase{"noise_like_the_address_then_a_damaged_answer", {"01 01 03 02 00 00 B8 45"}, 1},
                    // Its address byte inside was judged with the next answer.
                    FailingCrcCase{"damaged_answer_with_the_address_inside_then_a_good_one",
                                   {"01 03 02 01 81 79 B5", "01 03 02 00 2A 39 9B"},
                                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// The parser counts in 8 bits: 255 bytes are the most it takes.
struct LongBufferCase {
  const char* name;
  // The answer adds 7 bytes, so 248 makes a buffer of 255 and 249 one of 256.
  size_t noise_before_answer;
  bool handed;
};

class LongBufferTest : public testing::TestWithParam<LongBufferCase> {};

// Over the limit even a good answer at the very end is lost, as the buffer is emptied without a
// search for it.
TEST_P(LongBufferTest, BufferOf256BytesDroppedWhole) {
  const Bytes answer = FromHex("01 03 02 00 2A 39 9B");
  // The filler is not the unit address, so it makes no false start and only the length decides the
  // outcome.
  Bytes chunk(GetParam().noise_before_answer, 0xEE);
  chunk.insert(chunk.end(), answer.begin(), answer.end());
  ResponseReceiver receiver;
  receiver.Append(chunk);
  EXPECT_EQ(receiver.ParseResponse(kUnit).has_value(), GetParam().handed);
  EXPECT_TRUE(receiver.RxBuffer().empty());
  // The search starts afresh.
  EXPECT_EQ(Feed(receiver, {"01 03 02 00 2A 39 9B"}), std::vector<std::string>{"03: 02 00 2A"});
}

INSTANTIATE_TEST_SUITE_P(Cases, LongBufferTest,
                         testing::Values(LongBufferCase{"answer_ending_at_byte_255_handed", 248, true},
                                         LongBufferCase{"answer_ending_at_byte_256_dropped", 249, false},
                                         LongBufferCase{"far_longer_chunk_dropped", 4000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LongBufferTest, HeldFrameStartDroppedWhenTheBufferReaches256Bytes) {
  ResponseReceiver receiver;
  Feed(receiver, {"01 03 FA"});  // needs 255 bytes: fits exactly
  EXPECT_EQ(ToHex(receiver.RxBuffer()), "01 03 FA");
  // 256 bytes in all, the last two a CRC that matches everything before them.
  Bytes rest(251, 0x00);
  // The 3 held bytes, 251 zeros and 2 of CRC make 256. Since that CRC is right, a parser that took
  // one byte too many would hand the frame over and fail the test, instead of passing by a chance
  // mismatch.
  Bytes covered = FromHex("01 03 FA");
  covered.insert(covered.end(), rest.begin(), rest.end());
  AppendCrc(covered);
  // Only the CRC is copied over, because the receiver already holds the first three bytes.
  rest.insert(rest.end(), covered.end() - 2, covered.end());
  EXPECT_EQ(Feed(receiver, {ToHex(rest)}), std::vector<std::string>{});
  EXPECT_TRUE(receiver.RxBuffer().empty());
  // The search starts afresh.
  EXPECT_EQ(Feed(receiver, {"01 03 02 00 2A 39 9B"}), std::vector<std::string>{"03: 02 00 2A"});
}

TEST(LongBufferTest, FrameThatCannotEndWithin255BytesCheckedAtOnce) {
  ResponseReceiver receiver;
  // The chunk itself is 255 bytes and fits, but the start at byte 251 needs 7. Were it held, the
  // next answer would bring the buffer to 262 bytes and be dropped with it; judged at once as 5
  // bytes, it fails and leaves room.
  Feed(receiver, {ToHex(Bytes(250, 0xEE)) + " 01 03 02 00 2A"});  // would end at byte 257
  EXPECT_TRUE(receiver.RxBuffer().empty());
  // The search starts afresh.
  EXPECT_EQ(Feed(receiver, {"01 03 02 00 2A 39 9B"}), std::vector<std::string>{"03: 02 00 2A"});
}

}  // namespace
}  // namespace kvx
