#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "link/response_receiver.h"
#include "tests/link/response_text.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// Fixed seeds, so that a failure replays; each run is a count of chunks.
struct FuzzCase {
  const char* name;
  uint32_t seed;
  uint8_t unit;
};

class Random {
 public:
  explicit Random(uint32_t seed) : engine_(seed) {}
  size_t Below(size_t bound) { return std::uniform_int_distribution<size_t>(0, bound - 1)(engine_); }
  uint8_t Byte() { return static_cast<uint8_t>(Below(256)); }
  bool OneIn(size_t n) { return Below(n) == 0; }

 private:
  std::mt19937 engine_;
};

Bytes WithCrc(Bytes frame) {
  AppendCrc(frame);
  return frame;
}

// Checks what a receiver may hold and hand over after each parse, against
// the bytes that were fed to it.
class ReceiverWatch {
 public:
  explicit ReceiverWatch(uint8_t unit) : unit_(unit) {}

  // A request goes out: nothing fed before it may come back.
  void Request(ResponseReceiver& receiver) {
    receiver.Reset();
    taken_up_to_ = fed_.size();
    EXPECT_TRUE(receiver.RxBuffer().empty());
  }

  // Every response the chunk completes, in order, as the window takes them.
  std::vector<Response> Feed(ResponseReceiver& receiver, const Bytes& chunk) {
    // Trimmed now and then, keeping more than the longest frame.
    if (fed_.size() > 8 * kKeptHistory) {
      const size_t dropped = fed_.size() - kKeptHistory;
      fed_.erase(fed_.begin(), fed_.begin() + static_cast<ptrdiff_t>(dropped));
      taken_up_to_ -= std::min(taken_up_to_, dropped);
    }
    fed_.insert(fed_.end(), chunk.begin(), chunk.end());
    receiver.Append(chunk);
    std::vector<Response> handed;
    while (std::optional<Response> response = receiver.ParseResponse(unit_)) {
      ExpectOnTheLine(*response);
      handed.push_back(*response);
    }
    EXPECT_TRUE(HoldsOnlyWhatItMay(receiver)) << "buffer " << ToHex(receiver.RxBuffer());
    return handed;
  }

 private:
  static constexpr size_t kKeptHistory = 512;

  // At most 255 bytes, the newest of the line and none from before the last
  // answer or request; bytes are held only for a frame start, an address
  // byte among them.
  bool HoldsOnlyWhatItMay(const ResponseReceiver& receiver) const {
    const Bytes& buffer = receiver.RxBuffer();
    if (buffer.size() > ResponseReceiver::kMaxBufferLength) return false;
    if (buffer.size() > fed_.size() - taken_up_to_) return false;
    if (!std::equal(buffer.begin(), buffer.end(), fed_.end() - static_cast<ptrdiff_t>(buffer.size()))) return false;
    return buffer.empty() || std::find(buffer.begin(), buffer.end(), unit_) != buffer.end();
  }

  // A handed-over frame was on the line, CRC included, after the frame
  // handed over before it. It may have ended in an earlier chunk, when a
  // start before it was awaiting bytes that then showed it to be noise.
  void ExpectOnTheLine(const Response& response) {
    ASSERT_FALSE(response.data.empty());
    Bytes frame{unit_, response.function_code};
    frame.insert(frame.end(), response.data.begin(), response.data.end());
    frame = WithCrc(frame);
    const auto found =
        std::search(fed_.begin() + static_cast<ptrdiff_t>(taken_up_to_), fed_.end(), frame.begin(), frame.end());
    ASSERT_NE(found, fed_.end()) << "handed " << ToHex(frame) << ", never on the line";
    taken_up_to_ = static_cast<size_t>(found - fed_.begin()) + frame.size();
  }

  uint8_t unit_;
  Bytes fed_;
  size_t taken_up_to_ = 0;  // in fed_: the end of the last frame handed over, or the last request
};

// A well-formed answer of any function, the way the unit could send it.
Bytes RandomAnswer(Random& random, uint8_t unit) {
  Bytes frame{unit};
  switch (random.Below(4)) {
    case 0: {
      frame.push_back(0x03);
      const size_t byte_count = random.Below(200);
      frame.push_back(static_cast<uint8_t>(byte_count));
      for (size_t i = 0; i < byte_count; ++i) frame.push_back(random.Byte());
      break;
    }
    case 1:
      frame.push_back(0x10);
      for (int i = 0; i < 4; ++i) frame.push_back(random.Byte());
      break;
    case 2:
      frame.push_back(static_cast<uint8_t>(0x80 | random.Byte()));
      frame.push_back(random.Byte());
      break;
    default: {
      uint8_t code;
      do code = static_cast<uint8_t>(random.Below(0x80));
      while (code == 0x03 || code == 0x10);
      frame.push_back(code);
      frame.push_back(random.Byte());
      break;
    }
  }
  return WithCrc(frame);
}

// Bytes that drive the parser's branches more often than plain noise does.
uint8_t FuzzByte(Random& random, uint8_t unit) {
  switch (random.Below(8)) {
    case 0:
      return unit;
    case 1:
      return 0x03;
    case 2:
      return 0x10;
    case 3:
      return 0x83;
    default:
      return random.Byte();
  }
}

// The line: noise, now and then a long burst, and answers that are whole or
// have one byte altered, cut into chunks at random places.
Bytes NextStretch(Random& random, uint8_t unit) {
  if (random.OneIn(3)) {
    Bytes answer = RandomAnswer(random, unit);
    if (random.OneIn(2)) answer[random.Below(answer.size())] ^= static_cast<uint8_t>(1 + random.Below(255));
    return answer;
  }
  Bytes noise(random.OneIn(100) ? random.Below(400) : random.Below(12));
  for (uint8_t& byte : noise) byte = FuzzByte(random, unit);
  return noise;
}

class ReceiverFuzzTest : public testing::TestWithParam<FuzzCase> {
 protected:
  const uint8_t unit_ = GetParam().unit;
  Random random_{GetParam().seed};
  ResponseReceiver receiver_;
  ReceiverWatch watch_{unit_};
};

TEST_P(ReceiverFuzzTest, RandomChunksNeverOverrunAndOnlyGoodCrcsHandedOver) {
  constexpr int kChunks = 100'000;
  Bytes line;
  for (int i = 0; i < kChunks && !HasFailure(); ++i) {
    while (line.size() < 64) {
      const Bytes stretch = NextStretch(random_, unit_);
      line.insert(line.end(), stretch.begin(), stretch.end());
    }
    if (random_.OneIn(500)) watch_.Request(receiver_);
    const size_t length = random_.OneIn(100) ? random_.Below(line.size() + 1) : random_.Below(12);
    const auto cut = line.begin() + static_cast<ptrdiff_t>(length);
    watch_.Feed(receiver_, Bytes(line.begin(), cut));
    line.erase(line.begin(), cut);
  }
}

TEST_P(ReceiverFuzzTest, AnswersBetweenNoiseHandedOverInOrder) {
  constexpr int kAnswers = 10'000;
  for (int i = 0; i < kAnswers && !HasFailure(); ++i) {
    if (random_.OneIn(10)) watch_.Request(receiver_);
    // Noise free of the unit address before the answer, then the answer
    // ending its chunk, as when the unit falls silent after answering.
    Bytes line(random_.Below(30));
    for (uint8_t& byte : line) {
      do byte = random_.Byte();
      while (byte == unit_);
    }
    const Bytes answer = RandomAnswer(random_, unit_);
    const bool broken = random_.OneIn(8);
    line.insert(line.end(), answer.begin(), answer.end());
    if (broken) line.back() ^= static_cast<uint8_t>(1 + random_.Below(255));

    std::vector<Response> handed;
    for (size_t start = 0; start < line.size();) {
      const size_t length = std::min(line.size() - start, 1 + random_.Below(24));
      const Bytes chunk(line.begin() + static_cast<ptrdiff_t>(start),
                        line.begin() + static_cast<ptrdiff_t>(start + length));
      const std::vector<Response> taken = watch_.Feed(receiver_, chunk);
      handed.insert(handed.end(), taken.begin(), taken.end());
      start += length;
    }
    std::vector<Response> expected;
    if (!broken) expected.push_back({answer[1], Bytes(answer.begin() + 2, answer.end() - 2)});
    EXPECT_EQ(handed, expected) << "answer " << i << ": " << ToHex(line);
    if (broken) {
      // The unit address inside a damaged answer may be the start of
      // another, awaiting its bytes; the next request lets it go.
      const auto inside = line.end() - static_cast<ptrdiff_t>(answer.size()) + 1;
      EXPECT_TRUE(receiver_.RxBuffer().empty() || std::find(inside, line.end(), unit_) != line.end())
          << "answer " << i << ": " << ToHex(line);
      watch_.Request(receiver_);
      continue;
    }
    EXPECT_TRUE(receiver_.RxBuffer().empty()) << "answer " << i << ": " << ToHex(line);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReceiverFuzzTest,
                         testing::Values(FuzzCase{"unit_1", 1, 0x01}, FuzzCase{"unit_0", 2, 0x00},
                                         FuzzCase{"unit_ff", 3, 0xFF}, FuzzCase{"unit_3", 4, 0x03}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
