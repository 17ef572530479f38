// The block loop of a firmware transfer against a unit whose line the input
// scripts, on a tick clock of 100 ms.
//
// Input: two bytes pick the payload size (up to 4 blocks, or with the two top
// bits set 251 to 260 blocks), then one byte for each copy of a block sent, in
// order:
//   below 0x30   the copy is lost on the line: not stored, not answered;
//   0x30..0x3F   the unit stores it, its "!" is lost on the way back;
//   0x40 and up  the unit stores it and answers it.
// Answers leave the unit in order. The first copy of a block the unit takes
// is answered 1 + (byte % 20) ticks after it was sent (the unit may be busy),
// each later copy a tick after it was sent or after the answer before it,
// whichever is later. Once the input is used up every copy is answered a
// tick after it was sent.
//
// The caller's side: one timer, counted down once a tick, restarted on
// kAckTimeout after each send and on kOwedAnswerTime when asked; the wait
// passes once a tick.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "fuzz/fuzz_input.h"
#include "tests/bootloader/firmware_maker.h"

namespace kvx::fuzz {
namespace {

// Mostly a few blocks, where the script decides most; with the size's two
// top bits set 251 to 260, so that the block number wraps.
constexpr size_t kFewBlocks = 4;
constexpr size_t kMaxBlocks = 260;
constexpr uint8_t kFirstStored = 0x30;
constexpr uint8_t kFirstAnswered = 0x40;
constexpr uint8_t kAnsweredAtOnce = 0x50;  // 0x50 % 20 == 0
constexpr std::chrono::milliseconds kTick{100};
constexpr int kAckTicks = static_cast<int>(BootTransfer::kAckTimeout / kTick);
constexpr int kOwedTicks = static_cast<int>(BootTransfer::kOwedAnswerTime / kTick);
// The unit is busy over a block's first copy for up to two timeouts.
constexpr int kLatestAnswer = 2 * kAckTicks;
// Far more than one block can take: 6 copies, each answer renewing the
// owed answer time, and that time once more.
constexpr int kTicksPerBlockLimit = 400;

Bytes ExpectedBlock(const Bytes& file, size_t index) {
  const auto payload = std::span<const uint8_t>(file).subspan(3, file.size() - 4);
  const size_t from = index * kBootBlockSize;
  return DataBlockPayload(static_cast<uint8_t>(index),
                          payload.subspan(from, std::min(kBootBlockSize, payload.size() - from)));
}

class ScriptedUnit {
 public:
  ScriptedUnit(FuzzInput& script, size_t blocks) : script_(script), stored_(blocks, false) {}

  // A copy of block `index` leaves the caller at `tick`.
  void Receive(size_t index, int tick) {
    const uint8_t fate = script_.empty() ? kAnsweredAtOnce : script_.Byte();
    if (fate < kFirstStored) return;
    const bool first_taken = !stored_[index];
    stored_[index] = true;
    // Answers leave the unit in order.
    last_answer_at_ = first_taken ? std::max(tick + 1 + fate % kLatestAnswer, last_answer_at_ + 1)
                                  : std::max(tick, last_answer_at_) + 1;
    KVX_FUZZ_CHECK(last_answer_at_ - tick <= kLatestAnswer);
    if (fate >= kFirstAnswered) answers_at_.insert(last_answer_at_);
  }

  // Whether a "!" came in this tick.
  bool AnswerArrives(int tick) { return answers_at_.erase(tick) != 0; }

  bool Stored(size_t index) const { return stored_[index]; }
  bool StoredAll() const {
    return std::all_of(stored_.begin(), stored_.end(), [](bool s) { return s; });
  }

 private:
  FuzzInput& script_;
  std::vector<bool> stored_;
  std::set<int> answers_at_;
  int last_answer_at_ = 0;
};

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const uint16_t size_pick = input.Word();
  const bool many = (size_pick & 0xC000) == 0xC000;
  const size_t payload_size = many ? (kMaxBlocks - 10) * kBootBlockSize + 1 + size_pick % (10 * kBootBlockSize)
                                   : 1 + size_pick % (kFewBlocks * kBootBlockSize);
  const Bytes file = FirmwareFileOf(PayloadOf(payload_size));
  const size_t blocks = (payload_size + kBootBlockSize - 1) / kBootBlockSize;

  BootTransfer transfer(file);
  ScriptedUnit unit(input, blocks);
  int tick = 0;
  int countdown = 0;
  size_t index = 0;
  unsigned copies = 0;
  const auto send = [&](const Bytes& block) {
    KVX_FUZZ_CHECK(index < blocks);
    KVX_FUZZ_CHECK(block == ExpectedBlock(file, index));
    KVX_FUZZ_CHECK(++copies <= 1u + BootTransfer::kResendsPerBlock);
    countdown = kAckTicks;
    unit.Receive(index, tick);
  };

  for (; const std::optional<Bytes> block = transfer.NextBlock(); ++index) {
    copies = 0;
    send(*block);
    const int block_start = tick;
    for (;;) {
      ++tick;
      // The loop must end.
      KVX_FUZZ_CHECK(tick - block_start <= kTicksPerBlockLimit);
      if (countdown != 0) --countdown;
      const BootTransfer::Pass pass = transfer.WaitPass(countdown == 0, unit.AnswerArrives(tick));
      KVX_FUZZ_CHECK(!(pass.resend && pass.give_up));
      KVX_FUZZ_CHECK(pass.give_up == transfer.Failed());
      KVX_FUZZ_CHECK(!pass.give_up || pass.leave_wait);
      if (pass.resend) send(transfer.BlockPayload());
      if (pass.wait_owed) countdown = kOwedTicks;
      if (pass.leave_wait) break;
    }
    if (transfer.Failed()) {
      KVX_FUZZ_CHECK(!transfer.Succeeded());
      KVX_FUZZ_CHECK(!transfer.NextBlock());
      return 0;
    }
    // An answer owed for an earlier block never lets a lost block pass.
    KVX_FUZZ_CHECK(unit.Stored(index));
  }
  KVX_FUZZ_CHECK(index == blocks);
  KVX_FUZZ_CHECK(transfer.Succeeded());
  KVX_FUZZ_CHECK(transfer.BlocksAcknowledged() == blocks && transfer.BlockCount() == blocks);
  KVX_FUZZ_CHECK(unit.StoredAll());
  return 0;
}
