/*
 * Cuts a firmware payload into blocks and decides, pass by pass, whether to resend, wait on, move
 * on or give up. NextBlock prepares a block and sets waiting_; WaitPass clears it once the block
 * is settled. The two must take turns in that way, and either throws std::logic_error when called
 * out of turn.
 */
#include "bootloader/boot_transfer.h"

#include <algorithm>
#include <stdexcept>

#include "bootloader/boot_frame.h"
#include "bootloader/firmware_file.h"

namespace kvx {
namespace {

// Three magic bytes before the payload, one check byte after it.
constexpr size_t kMagicSize = 3;

}  // namespace

BootTransfer::BootTransfer(std::span<const uint8_t> file, uint8_t first_block_resends)
    : file_size_(file.size()), first_block_resends_(first_block_resends) {
  // Must precede the subspan below, whose length would wrap for a file under 4 bytes; 5 bytes
  // leave a payload of one.
  if (file.size() < kFirmwareMinSize || file.size() > kFirmwareMaxSize) {
    throw std::invalid_argument("firmware size outside 5 to 65535 bytes");
  }
  const auto payload = file.subspan(kMagicSize, file.size() - kMagicSize - 1);
  payload_.assign(payload.begin(), payload.end());
}

std::optional<Bytes> BootTransfer::NextBlock() {
  if (waiting_) throw std::logic_error("the block before is still waiting");
  if (last_ || failed_) return std::nullopt;
  const size_t count = std::min(kBootBlockSize, payload_.size() - position_);
  resends_left_ = position_ == 0 ? first_block_resends_ : kResendsPerBlock;
  block_payload_ = DataBlockPayload(block_number_, std::span<const uint8_t>(payload_).subspan(position_, count));
  position_ += count;
  // Set when the last block is handed out, not when it is acknowledged, which is why Succeeded
  // also looks at waiting_.
  last_ = position_ == payload_.size();
  ++block_number_;  // wraps from 255 to 0
  copies_ = 1;
  answers_ = 0;
  waiting_ = true;
  return block_payload_;
}

BootTransfer::Pass BootTransfer::WaitPass(bool time_up, bool ack_seen) {
  if (!waiting_) throw std::logic_error("no block is waiting");
  Pass pass;
  if (answers_ == 0) {
    if (time_up) {
      if (resends_left_ != 0) {
        --resends_left_;
        ++copies_;
        pass.resend = true;
      } else {
        pass.give_up = true;
        failed_ = true;
      }
    }
    if (!failed_ && ack_seen) ++answers_;
  } else if (ack_seen) {
    ++answers_;
  } else if (time_up) {
    // No answer within kOwedAnswerTime: the copies still unanswered were lost.
    answers_ = copies_;
  }
  // Sent twice, the first "!" gives 1 of 2, so the block waits on; the second, or the timer, makes
  // it 2 of 2 and ends the wait.
  const bool owed = answers_ != 0 && answers_ < copies_;
  pass.wait_owed = owed && ack_seen;
  pass.leave_wait = failed_ || (answers_ != 0 && !owed);
  if (pass.leave_wait && !failed_) ++acknowledged_;
  waiting_ = !pass.leave_wait;
  return pass;
}

size_t BootTransfer::BlockCount() const { return (payload_.size() + kBootBlockSize - 1) / kBootBlockSize; }

int BootTransfer::Progress() const { return static_cast<int>(std::min<size_t>(position_ * 100 / file_size_, 100)); }

}  // namespace kvx
