/*
 * Checks how the faults set on a DeviceModel change what is heard on the line, while the unit's
 * own state stays as the frames demand. A test sets Faults first, feeds request bytes with a time,
 * then takes the output as chunks, each with the instant it is due. A table covers single answers
 * to one read; the tests after it cover sequences, such as lost acknowledgements, resent blocks
 * and a line that hangs up. Nothing waits in real time, since the instants are computed from the
 * time passed to Feed.
 */
#include <gtest/gtest.h>

#include "sim/device_model.h"
#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"

namespace kvx::sim {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

constexpr const char* kReadDevice = "01 03 00 64 00 01 C5 D5";
constexpr const char* kDeviceAnswer = "01 03 02 0C 00 BD 44";

// One expected piece of output: its due time counted from kStart, and its bytes in the spaced hex
// that ToHex writes, so that both compare as plain values.
struct TimedChunk {
  nanoseconds after_start;
  const char* bytes;
};

// One row of the table below. An empty sent list means that the unit must put nothing at all on
// the line.
struct FaultCase {
  const char* name;
  Faults faults;
  std::vector<TimedChunk> sent;
};

// Builds a Faults inside an expression, which lets a table row set just the fields it needs and
// keep the defaults for the rest. The auto parameter makes this a template, so any callable taking
// a Faults& will do.
Faults With(auto change) {
  Faults faults;
  change(faults);
  return faults;
}

// Instantiated under the prefix Unit, the table's tests run as the suite Unit/AnswerFaults. The
// plain tests named AnswerFaults further down are a separate suite and don't use this fixture.
class AnswerFaults : public testing::TestWithParam<FaultCase> {};

// Each piece of the answer, with the instant the unit writes it.
TEST_P(AnswerFaults, ShapeTheAnswerOnTheLine) {
  DeviceModel model;
  model.SetFaults(GetParam().faults);
  model.Feed(FromHex(kReadDevice), kStart);
  std::vector<std::pair<nanoseconds, std::string>> sent;
  // The greatest time point asks for everything queued, however late it is due. The due times are
  // then compared, so a piece at the right place but the wrong instant fails too.
  for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) {
    sent.emplace_back(chunk.due - kStart, ToHex(chunk.bytes));
  }
  std::vector<std::pair<nanoseconds, std::string>> expected;
  for (const TimedChunk& chunk : GetParam().sent) expected.emplace_back(chunk.after_start, chunk.bytes);
  EXPECT_EQ(sent, expected);
}

// The expected spacing of split answers. It has to agree with the chunk_gap set in the rows below,
// which is also 2 ms.
constexpr nanoseconds kGap = milliseconds(2);

INSTANTIATE_TEST_SUITE_P(
    Unit, AnswerFaults,
    testing::Values(
        FaultCase{"no_fault", {}, {{nanoseconds(0), kDeviceAnswer}}},
        FaultCase{"answer_50_ms_late",
                  With([](Faults& f) { f.answer_delay = milliseconds(50); }),
                  {{milliseconds(50), kDeviceAnswer}}},
        FaultCase{"one_byte_at_a_time",
                  With([](Faults& f) {
                    // Seven bytes make seven pieces. The gap runs between pieces and not before
                    // the first, so the last one is due at 6 * 2 = 12 ms.
                    f.split = SplitMode::kOneByte;
                    f.chunk_gap = milliseconds(2);
                  }),
                  {{0 * kGap, "01"},
                   {1 * kGap, "03"},
                   {2 * kGap, "02"},
                   {3 * kGap, "0C"},
                   {4 * kGap, "00"},
                   {5 * kGap, "BD"},
                   {6 * kGap, "44"}}},
        FaultCase{"cut_after_bytes_3_and_5",
                  With([](Faults& f) {
                    f.split = SplitMode::kCutPoints;
                    // The points are given out of order and one lies beyond the 7-byte answer. The
                    // cuts still fall after bytes 3 and 5, giving pieces of 3, 2 and 2 bytes, and
                    // the 9 makes no empty piece.
                    f.cut_after = {5, 3, 9};
                    f.chunk_gap = milliseconds(2);
                  }),
                  {{0 * kGap, "01 03 02"}, {1 * kGap, "0C 00"}, {2 * kGap, "BD 44"}}},
        FaultCase{"delay_and_cut_after_byte_4",
                  With([](Faults& f) {
                    // The delay counts once, for the first piece, and the gap is added to it: 10
                    // ms, then 10 + 2 = 12 ms.
                    f.answer_delay = milliseconds(10);
                    f.split = SplitMode::kCutPoints;
                    f.cut_after = {4};
                    f.chunk_gap = milliseconds(2);
                  }),
                  {{milliseconds(10), "01 03 02 0C"}, {milliseconds(12), "00 BD 44"}}},
        FaultCase{"noise_before_the_answer",
                  With([](Faults& f) {
                    // Noise joins the answer in one chunk, so a receiver gets it in the same piece
                    // as the first real byte.
                    f.noise_before_answer = {0xFF, 0x00};
                  }),
                  {{nanoseconds(0), "FF 00 01 03 02 0C 00 BD 44"}}},
        FaultCase{"stray_byte_after_the_answer",
                  With([](Faults& f) { f.noise_after_answer = {0x00}; }),
                  {{nanoseconds(0), "01 03 02 0C 00 BD 44 00"}}},
        FaultCase{"answer_from_another_address",
                  With([](Faults& f) { f.answer_from_address = 7; }),
                  {{nanoseconds(0), "07 03 02 0C 00 35 44"}}},
        // 8 bytes in, then 7 bytes out, each taking one character time.
        FaultCase{
            "line_at_115200_baud", With([](Faults& f) { f.line_speed = true; }), {{kCharTime * 15, kDeviceAnswer}}},
        FaultCase{"echo_before_the_answer",
                  With([](Faults& f) { f.echo = true; }),
                  {{nanoseconds(0), kReadDevice}, {nanoseconds(0), kDeviceAnswer}}},
        // The echo is heard as the request's last byte goes out.
        FaultCase{"echo_on_a_line_at_115200_baud",
                  With([](Faults& f) {
                    // The request takes 8 character times to go out, which is when its echo is
                    // due. The 7 answer bytes follow, ending at 8 + 7 = 15.
                    f.echo = true;
                    f.line_speed = true;
                  }),
                  {{kCharTime * 8, kReadDevice}, {kCharTime * 15, kDeviceAnswer}}},
        FaultCase{"echo_of_a_silent_unit",
                  With([](Faults& f) {
                    // The echo belongs to the line and not to the unit, so it is heard even when
                    // the unit says nothing.
                    f.echo = true;
                    f.silent_from_frame = 1;
                  }),
                  {{nanoseconds(0), kReadDevice}}},
        FaultCase{"crc_damaged", With([](Faults& f) { f.bad_crc = true; }), {{nanoseconds(0), "01 03 02 0C 00 BD BB"}}},
        FaultCase{"cut_short_after_byte_4",
                  With([](Faults& f) { f.cut_short_after = 4; }),
                  {{nanoseconds(0), "01 03 02 0C"}}},
        FaultCase{"one_register_more_than_asked",
                  With([](Faults& f) { f.mismatch = true; }),
                  {{nanoseconds(0), "01 03 04 0C 00 00 00 F9 63"}}},
        FaultCase{"answer_faults_waiting_for_an_update",
                  With([](Faults& f) {
                    // Both faults are set but held back: no update has been completed in this
                    // model, so the answer keeps its address 1 and its right CRC.
                    f.bad_crc = true;
                    f.answer_from_address = 7;
                    f.answer_faults_after_update = true;
                  }),
                  {{nanoseconds(0), kDeviceAnswer}}},
        FaultCase{"silent_from_the_first_frame", With([](Faults& f) { f.silent_from_frame = 1; }), {}},
        FaultCase{"hang_up_at_the_first_frame", With([](Faults& f) { f.hang_up_at_frame = 1; }), {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A write's answer that does not fit: the echo of the register after the
// one written, its CRC right; the write itself is carried out.
TEST(AnswerFaults, MismatchEchoesTheNextRegisterOfAWrite) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.mismatch = true; }));
  // Writes 0x8009 to register 2. The answer below names register 3, yet leds must hold the value
  // written.
  model.Feed(FromHex("01 10 00 02 00 01 02 80 09 06 74"), kStart);
  const std::vector<Chunk> sent = model.TakeOutput(Clock::time_point::max());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(ToHex(sent[0].bytes), "01 10 00 03 00 01 F1 C9");
  EXPECT_EQ(model.state().leds, 0x8009);
}

TEST(AnswerFaults, NothingIsWrittenBeforeItIsDue) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.answer_delay = milliseconds(50); }));
  model.Feed(FromHex(kReadDevice), kStart);
  // The wake-up time tells the caller when to come back for output. It is the due time while an
  // answer is queued and nothing once that answer has been taken.
  EXPECT_EQ(model.NextWakeUp(), kStart + milliseconds(50));
  EXPECT_TRUE(model.TakeOutput(kStart + milliseconds(49)).empty());
  EXPECT_EQ(model.TakeOutput(kStart + milliseconds(50)).size(), 1u);
  EXPECT_EQ(model.NextWakeUp(), std::nullopt);
}

TEST(AnswerFaults, LineSpeedPacesBackToBackRequests) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.line_speed = true; }));
  // Both requests arrive in a single Feed, so the model has to find the two frames itself and time
  // each by its own last byte.
  model.Feed(FromHex(std::string(kReadDevice) + kReadDevice), kStart);
  const auto sent = model.TakeOutput(Clock::time_point::max());
  ASSERT_EQ(sent.size(), 2u);
  // The second answer waits for its request (16 bytes in) and for the first
  // answer to leave the line.
  EXPECT_EQ(sent[0].due - kStart, kCharTime * 15);
  // The later of two instants decides the start: the second request is in at 16, the first answer
  // is out at 15. Seven more characters from 16 give 23.
  EXPECT_EQ(sent[1].due - kStart, kCharTime * 23);
}

// Twenty answers are drawn from one model, so the comparison covers how the random sequence goes
// on and not just its first value. The pieces may fall anywhere, but none may be empty and
// together they must give the exact answer.
TEST(AnswerFaults, RandomPiecesJoinToTheAnswerAndReplayFromTheSeed) {
  auto pieces_of_answers = [](uint32_t seed) {
    DeviceModel model;
    model.SetFaults(With([&](Faults& f) {
      f.split = SplitMode::kRandom;
      f.split_seed = seed;
    }));
    std::vector<std::vector<std::string>> answers;
    for (int i = 0; i < 20; ++i) {
      model.Feed(FromHex(kReadDevice), kStart);
      std::vector<std::string> pieces;
      Bytes joined;
      for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) {
        EXPECT_FALSE(chunk.bytes.empty());
        joined.insert(joined.end(), chunk.bytes.begin(), chunk.bytes.end());
        pieces.push_back(ToHex(chunk.bytes));
      }
      EXPECT_EQ(ToHex(joined), kDeviceAnswer);
      answers.push_back(pieces);
    }
    return answers;
  };
  const auto first = pieces_of_answers(7);
  EXPECT_EQ(pieces_of_answers(7), first);
  // Without this check a split that never cut anything would pass the test, since whole answers
  // also join correctly and repeat from the seed.
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const auto& p) { return p.size() > 1; }));
}

TEST(AcknowledgementFaults, EveryThirdIsLostAndTheResentBlockStoredOnce) {
  DeviceModel model;
  // The count runs over block acknowledgements, repeats included. The answer to the reset is not
  // counted: if it were, the first loss would fall on block 1 and not on block 2.
  model.SetFaults(With([](Faults& f) { f.drop_every_nth_ack = 3; }));
  AnswerTo(model, "01 10 00 64 00 01 02 00 01 6F B4");
  std::string acks;
  // Block 2 loses its acknowledgement and is sent again, as the tool does.
  for (uint8_t number : {0, 1, 2, 2, 3, 4, 5, 5}) {
    model.Feed(BlockFrame(number, Bytes(128, number)), kStart);
    acks += model.TakeOutput(Clock::time_point::max()).empty() ? '-' : '!';
  }
  // The third and sixth acknowledgements are missing. The sixth belongs to block 4, which was
  // stored all the same, so block 5 is accepted straight after it. Blocks 2 and 5 come twice and
  // appear once in the image.
  EXPECT_EQ(acks, "!!-!!-!!");
  model.Feed(FromHex("4D 66 01 4B FF"), kStart);
  Bytes expected;
  for (uint8_t number = 0; number <= 5; ++number) expected.insert(expected.end(), 128, number);
  EXPECT_EQ(model.image(), expected);
}

// The echo comes back in the pieces the frame came in, each before what the
// unit answers, bootloader frames and stray bytes alike.
TEST(LineFaults, EchoGivesBackEveryByteBeforeTheAnswer) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.echo = true; }));
  EXPECT_EQ(AnswerTo(model, "01 10 00 64 00 01 02 00 01 6F B4"),
            "01 10 00 64 00 01 02 00 01 6F B4 01 10 00 64 00 01 40 16");
  const Bytes block = BlockFrame(0, Bytes(128, 0x5A));
  // The frame is fed in two parts, its first 50 bytes and the rest. The first part completes no
  // frame, so its echo must not wait for the unit to recognise one.
  model.Feed(std::span(block).first(50), kStart);
  model.Feed(std::span(block).subspan(50), kStart);
  std::vector<std::string> pieces;
  for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) pieces.push_back(ToHex(chunk.bytes));
  const std::vector<std::string> expected = {ToHex(Bytes(block.begin(), block.begin() + 50)),
                                             ToHex(Bytes(block.begin() + 50, block.end())), "21"};
  EXPECT_EQ(pieces, expected);
  // A stray byte starts no answer, but the line still gives it back.
  EXPECT_EQ(AnswerTo(model, "FF"), "FF");
}

// The faults that replay a late acknowledgement overtaken by the answer to a
// resent copy, and a block lost on the line after it.
TEST(AcknowledgementFaults, LateAnswerIsOvertakenAndALostBlockIsNeitherStoredNorAnswered) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) {
    // These numbers count data frames as they arrive, from 1, and not block numbers. Frame 1 is
    // block 0, frame 2 its resent copy, and frame 3 is block 1, the one that gets lost.
    f.late_answer_to_data_frame = 1;
    f.late_answer_delay = milliseconds(1500);
    f.lost_data_frame = 3;
  }));
  AnswerTo(model, "01 10 00 64 00 01 02 00 01 6F B4");
  model.Feed(BlockFrame(0, Bytes(128, 0xA0)), kStart);
  model.Feed(BlockFrame(0, Bytes(128, 0xA0)), kStart + milliseconds(1000));
  model.Feed(BlockFrame(1, Bytes(128, 0xA1)), kStart + milliseconds(1010));
  std::vector<std::pair<long, std::string>> sent;
  for (const Chunk& chunk : model.TakeOutput(Clock::time_point::max())) {
    sent.emplace_back(std::chrono::duration_cast<milliseconds>(chunk.due - kStart).count(), ToHex(chunk.bytes));
  }
  // The copy fed at 1000 ms is answered at once, ahead of the first answer, which was queued
  // earlier but is due at 1500 ms. Output is thus ordered by due time. Block 1, fed at 1010 ms,
  // adds nothing.
  EXPECT_EQ(sent, (std::vector<std::pair<long, std::string>>{{1000, "21"}, {1500, "21"}}));
  // The repeated and the lost frame both count as received.
  EXPECT_EQ(model.data_frames_received(), 3u);

  // Block 1 goes out again and is stored then.
  model.Feed(BlockFrame(1, Bytes(128, 0xA1)), kStart + milliseconds(2010));
  EXPECT_EQ(AllStillToBeSent(model), "21");
  model.Feed(FromHex("4D 66 01 4B FF"), kStart + milliseconds(2020));
  Bytes expected(128, 0xA0);
  expected.insert(expected.end(), 128, 0xA1);
  EXPECT_EQ(model.image(), expected);
}

TEST(AcknowledgementFaults, BlockWithADamagedSumIsAnsweredBySilenceAndItsResendStored) {
  DeviceModel model;
  // The frames sent here are good; the model itself treats the second one as damaged. Block 1 must
  // therefore still be new when it comes again, and be stored once.
  model.SetFaults(With([](Faults& f) { f.bad_sum_data_frame = 2; }));
  AnswerTo(model, "01 10 00 64 00 01 02 00 01 6F B4");
  std::string acks;
  for (uint8_t number : {0, 1, 1}) {
    model.Feed(BlockFrame(number, Bytes(128, number)), kStart);
    acks += model.TakeOutput(Clock::time_point::max()).empty() ? '-' : '!';
  }
  EXPECT_EQ(acks, "!-!");
  model.Feed(FromHex("4D 66 01 4B FF"), kStart);
  Bytes expected(128, 0);
  expected.insert(expected.end(), 128, 1);
  EXPECT_EQ(model.image(), expected);
}

TEST(LineFaults, HangUpClosesTheLineAtTheGivenFrame) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.hang_up_at_frame = 2; }));
  EXPECT_EQ(AnswerTo(model, kReadDevice), kDeviceAnswer);
  EXPECT_FALSE(model.line_closed());
  // The frame that triggers the hang-up gets no answer itself, and requests after it find the line
  // closed.
  EXPECT_EQ(AnswerTo(model, kReadDevice), "");
  EXPECT_TRUE(model.line_closed());
  EXPECT_EQ(AnswerTo(model, kReadDevice), "");
}

TEST(LineFaults, HangUpDropsAnswersNotYetSent) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.answer_delay = milliseconds(50); }));
  model.Feed(FromHex(kReadDevice), kStart);
  // The answer is queued for 50 ms when the line closes, and it must not come out later.
  model.HangUp();
  EXPECT_TRUE(model.TakeOutput(Clock::time_point::max()).empty());
}

TEST(LineFaults, SilentUnitStillObeys) {
  DeviceModel model;
  model.SetFaults(With([](Faults& f) { f.silent_from_frame = 2; }));
  EXPECT_EQ(AnswerTo(model, kReadDevice), kDeviceAnswer);
  // Silence suppresses the answer and not the work: the write of 0x0507 to register 1 shows in
  // display.
  EXPECT_EQ(AnswerTo(model, "01 10 00 01 00 01 02 05 07 E5 13"), "");
  EXPECT_EQ(model.state().display, 0x0507);
}

}  // namespace
}  // namespace kvx::sim
