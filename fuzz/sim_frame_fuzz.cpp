// The virtual unit's framing: the head examiners on any bytes, and a device
// model fed any bytes in any chunks at advancing made-up times, in Modbus
// mode and in its bootloader.
//
// Input: a flags byte, the fault settings it asks for, then steps. Flags:
// bit 0 sends the reset request first (the bootloader listens), bit 1 traces,
// bit 2 cuts answers (split mode and seed from one byte), bit 3 delays answers
// (one byte, ms), bit 4 paces the line at 115200 baud, bit 5 sets the
// bootloader's faults and listen time (five bytes), bit 6 makes the unit
// silent from a frame on (one byte), bit 7 hangs up at a frame (one byte).
// A step byte: the top 3 bits pick the step, the low 5 bits are its argument.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/crc16.h"
#include "sim/bootloader_session.h"
#include "sim/device_model.h"
#include "sim/frame_head.h"

namespace kvx::fuzz {
namespace {

using sim::Clock;
using sim::HeadKind;
using std::chrono::milliseconds;

constexpr uint8_t kAck = '!';
constexpr size_t kBlockSize = 128;
constexpr size_t kDataFrameLength = 4 + 1 + kBlockSize;  // "M", 0x65, 129, number, data, sum
constexpr size_t kShortestAnswer = 5;                    // address, function, a byte, CRC
const Bytes kResetRequest{0x01, 0x10, 0x00, 0x64, 0x00, 0x01, 0x02, 0x00, 0x01, 0x6F, 0xB4};
const Bytes kEndFrame{0x4D, 0x66, 0x01, 0x4B, 0xFF};

enum StepKind : uint8_t {
  kShortChunk0,
  kShortChunk1,
  kShortChunk2,   // arg bytes
  kLongChunk,     // 8 × arg bytes
  kTimePasses,    // arg × 100 ms, or to the next wake-up
  kDataFrame,     // one bootloader data frame
  kRequest,       // a Modbus request with its CRC
  kDataFrameRun,  // 1 to 32 good data frames to the bootloader
};

// The examiners on any buffer: a verdict that fits the bytes, no read past them.
void ExamineHeads(std::span<const uint8_t> buffer) {
  const sim::HeadVerdict request = sim::ExamineRequestHead(buffer);
  switch (request.kind) {
    case HeadKind::kFrame:
      KVX_FUZZ_CHECK(request.length >= 4 && request.length <= buffer.size());
      KVX_FUZZ_CHECK(request.length <= sim::kMaxRequestLength);
      KVX_FUZZ_CHECK(buffer[1] != 0 && (buffer[1] & 0x80) == 0);
      KVX_FUZZ_CHECK(EndsWithItsCrc(buffer.first(request.length)));
      if (buffer[1] == 0x03) KVX_FUZZ_CHECK(request.length == 8);
      if (buffer[1] == 0x0F || buffer[1] == 0x10) {
        KVX_FUZZ_CHECK(request.length >= 9 && request.length == 9u + buffer[6]);
      }
      break;
    case HeadKind::kNeedMore:
      KVX_FUZZ_CHECK(buffer.size() < sim::kMaxRequestLength);
      break;
    case HeadKind::kNotAFrame:
      KVX_FUZZ_CHECK(buffer.size() >= 2);
      break;
  }

  const sim::HeadVerdict boot = sim::ExamineBootFrameHead(buffer);
  switch (boot.kind) {
    case HeadKind::kFrame:
      KVX_FUZZ_CHECK(boot.length >= 5 && boot.length <= buffer.size() && buffer[0] == 'M');
      KVX_FUZZ_CHECK((buffer[1] == 0x65 && buffer[2] == 129 && boot.length == kDataFrameLength) ||
                     (buffer[1] == 0x66 && buffer[2] == 1 && boot.length == 5));
      break;
    case HeadKind::kNeedMore:
      KVX_FUZZ_CHECK(buffer.size() < kDataFrameLength);
      break;
    case HeadKind::kNotAFrame:
      KVX_FUZZ_CHECK(!buffer.empty());
      break;
  }

  if (const std::optional<size_t> start = sim::RequestEndingHere(buffer)) {
    KVX_FUZZ_CHECK(*start >= 1 && *start + 8 <= buffer.size());
    const auto tail = buffer.subspan(*start);
    KVX_FUZZ_CHECK(tail[1] == 0x03 || tail[1] == 0x10);
    KVX_FUZZ_CHECK(EndsWithItsCrc(tail));
  }
}

Bytes DataFrame(uint8_t number, std::span<const uint8_t> data, bool bad_sum) {
  Bytes frame{0x4D, 0x65, 0x81, number};
  frame.insert(frame.end(), data.begin(), data.end());
  frame.resize(kDataFrameLength - 1, 0xFF);
  uint8_t sum = static_cast<uint8_t>(std::accumulate(frame.begin(), frame.end(), 0u));
  if (bad_sum) sum = static_cast<uint8_t>(sum + 1);
  frame.push_back(sum);
  return frame;
}

class ModelRun {
 public:
  ModelRun(FuzzInput& input, uint8_t flags) : input_(input) {
    sim::Faults faults;
    if (flags & 0x04) {
      const uint8_t pick = input_.Byte();
      faults.split = pick % 3 == 0   ? sim::SplitMode::kRandom
                     : pick % 3 == 1 ? sim::SplitMode::kOneByte
                                     : sim::SplitMode::kCutPoints;
      faults.split_seed = pick;
      faults.cut_after = {input_.Byte() % 8u, input_.Byte() % 8u};
    }
    if (flags & 0x08) faults.answer_delay = milliseconds(input_.Byte());
    faults.line_speed = (flags & 0x10) != 0;
    if (flags & 0x20) {
      faults.drop_every_nth_ack = input_.Byte() % 4u;
      if (const uint8_t n = input_.Byte() % 8u; n != 0) faults.lost_data_frame = n;
      if (const uint8_t n = input_.Byte() % 8u; n != 0) faults.late_answer_to_data_frame = n;
      faults.late_answer_delay = milliseconds(10 * input_.Byte());
      model_.SetListenTime(milliseconds(100 * (1 + input_.Byte() % 40u)));
    }
    if (flags & 0x40) faults.silent_from_frame = 1 + input_.Byte() % 16u;
    if (flags & 0x80) faults.hang_up_at_frame = 1 + input_.Byte() % 16u;
    whole_answers_ = faults.split == sim::SplitMode::kWhole;
    // Only then is every answer taken in the step whose bytes it answers.
    answers_at_once_ =
        whole_answers_ && faults.answer_delay.count() == 0 && !faults.line_speed && !faults.late_answer_to_data_frame;
    held_answers_ = faults.late_answer_to_data_frame.has_value();
    model_.SetFaults(faults);
    traced_all_ = (flags & 0x02) != 0;
    model_.SetTracing(traced_all_);
  }

  void Feed(const Bytes& bytes) {
    ExamineHeads(bytes);
    Steps([&] { model_.Feed(bytes, now_); });
  }

  void Step() {
    now_ += milliseconds(1);
    const uint8_t step = input_.Byte();
    const uint8_t arg = step & 31u;
    switch (static_cast<StepKind>(step >> 5)) {
      case kShortChunk0:
      case kShortChunk1:
      case kShortChunk2:
        Feed(Exact(input_.Take(arg)));
        return;
      case kLongChunk:
        Feed(Exact(input_.Take(size_t{8} * arg)));
        return;
      case kTimePasses: {
        const std::optional<Clock::time_point> wake_up = model_.NextWakeUp();
        if (arg == 31 && wake_up)
          now_ = std::max(now_, *wake_up);
        else
          now_ += milliseconds(100) * arg;
        Steps([&] { model_.Tick(now_); });
        return;
      }
      case kDataFrame: {
        const uint8_t number = (arg & 2) ? next_block_++ : input_.Byte();
        const Bytes frame = DataFrame(number, input_.Take(kBlockSize), (arg & 1) != 0);
        // In two pieces, cut anywhere.
        const size_t cut = size_t{17} * (arg >> 2) % frame.size();
        Feed(Bytes(frame.begin(), frame.begin() + static_cast<ptrdiff_t>(cut)));
        Feed(Bytes(frame.begin() + static_cast<ptrdiff_t>(cut), frame.end()));
        return;
      }
      case kRequest: {
        if (arg == 31) return Feed(kResetRequest);
        if (arg == 30) return Feed(kEndFrame);
        Bytes request{input_.Byte(), input_.Byte()};
        const auto rest = input_.Take(arg);
        request.insert(request.end(), rest.begin(), rest.end());
        AppendCrc(request);
        return Feed(request);
      }
      case kDataFrameRun: {
        // Only to a listening bootloader, and no more than fill its flash:
        // the Modbus parser would take long over them and find nothing.
        const Bytes data(kBlockSize, static_cast<uint8_t>(input_.Byte()));
        for (size_t i = 0;
             i <= arg && run_frames_left_ != 0 && model_.mode() == sim::UnitMode::kBootloader && !model_.line_closed();
             ++i, --run_frames_left_) {
          const Bytes frame = DataFrame(next_block_++, data, false);
          Steps([&] { model_.Feed(frame, now_); });
          now_ += milliseconds(1);
        }
        return;
      }
    }
  }

  // Every answer still owed, however late, and what must hold at the end.
  void Finish() {
    CheckOutput(model_.TakeOutput(Clock::time_point::max()), false);
    CheckTrace();
    if (traced_all_ && !held_answers_ && !model_.line_closed()) KVX_FUZZ_CHECK(traced_ == sent_);
    KVX_FUZZ_CHECK(model_.image().size() % kBlockSize == 0);
    KVX_FUZZ_CHECK(model_.image().size() <= sim::BootloaderSession::kCapacity);
  }

 private:
  // Runs what the model does in one step and checks what it sent then.
  template <typename Action>
  void Steps(Action action) {
    const sim::UnitMode mode_before = model_.mode();
    const uint64_t updates_before = model_.updates_completed();
    action();
    const bool modbus_throughout = mode_before == sim::UnitMode::kModbus && model_.mode() == sim::UnitMode::kModbus &&
                                   model_.updates_completed() == updates_before;
    CheckOutput(model_.TakeOutput(now_), answers_at_once_ && modbus_throughout);
    CheckTrace();
    if (model_.line_closed()) KVX_FUZZ_CHECK(model_.TakeOutput(Clock::time_point::max()).empty());
  }

  // Whole answers are a "!" from the bootloader or a Modbus answer ending
  // in its CRC; in Modbus mode there is no "!".
  void CheckOutput(const std::vector<sim::Chunk>& chunks, bool modbus_only) {
    for (const sim::Chunk& chunk : chunks) {
      KVX_FUZZ_CHECK(!chunk.bytes.empty());
      sent_.insert(sent_.end(), chunk.bytes.begin(), chunk.bytes.end());
      if (!whole_answers_) continue;
      if (chunk.bytes == Bytes{kAck}) {
        KVX_FUZZ_CHECK(!modbus_only);
        continue;
      }
      KVX_FUZZ_CHECK(chunk.bytes.size() >= kShortestAnswer);
      KVX_FUZZ_CHECK(EndsWithItsCrc(chunk.bytes));
    }
  }

  // With tracing, every answer the unit meant to send, cut or not, is whole.
  void CheckTrace() {
    for (const sim::TraceLine& line : model_.TakeTrace()) {
      if (line.what != "TX") continue;
      traced_.insert(traced_.end(), line.bytes.begin(), line.bytes.end());
      if (line.bytes == Bytes{kAck}) continue;
      KVX_FUZZ_CHECK(line.bytes.size() >= kShortestAnswer);
      KVX_FUZZ_CHECK(EndsWithItsCrc(line.bytes));
    }
  }

  FuzzInput& input_;
  sim::DeviceModel model_;
  Clock::time_point now_ = Clock::time_point{} + std::chrono::hours(1);
  uint8_t next_block_ = 0;
  size_t run_frames_left_ = sim::BootloaderSession::kCapacity / kBlockSize + 64;
  bool whole_answers_ = true;
  bool answers_at_once_ = true;
  bool held_answers_ = false;
  bool traced_all_ = false;
  Bytes sent_;
  Bytes traced_;
};

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  ExamineHeads(Exact(std::span<const uint8_t>(data, size)));

  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  ModelRun run(input, flags);
  if (flags & 0x01) run.Feed(kResetRequest);
  while (!input.empty()) run.Step();
  run.Finish();
  return 0;
}
