#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/bytes.h"

namespace kvx {

// One firmware transfer to the unit's bootloader, stop-and-wait: the payload
// of the file in numbered 128-byte blocks, each resent while its
// acknowledgement is late and the block's resend budget lasts. No I/O and no
// clock: the caller sends what it is given, runs one timer as each Pass asks,
// and reports whether that timer ran out and whether a "!" came.
//
// The unit answers every copy of a block that reaches it, so a block sent n
// times may still be owed n - 1 answers once its first "!" is in. Those must
// not acknowledge the next block: had that one been lost, the update would
// end with a block missing. So the next block waits until every copy is
// answered, or until kOwedAnswerTime has passed without a "!" (the copies
// still unanswered were lost). The unit answers the copies of a block in
// order, each as soon as it has taken it, so once a resent block has its
// first "!", an answer still owed can only be the next copy's and follows
// within one block's answer time: about 12 ms for a 133-byte frame at 115200
// baud, plus a USB adapter's latency timer of up to 16 ms. kOwedAnswerTime is
// over ten times that, and a lost "!" costs the 1 s timeout plus at most
// 0.2 s. A block sent once goes on at its first "!".
class BootTransfer {
 public:
  // A block's wait for its first "!", after each send or resend.
  static constexpr std::chrono::milliseconds kAckTimeout{1000};
  // A resent block's wait for an answer still owed, after each "!".
  static constexpr std::chrono::milliseconds kOwedAnswerTime{200};
  // Renewed for every block.
  static constexpr uint8_t kResendsPerBlock = 5;

  // What one pass of the wait asks of the caller, in this order: with both
  // resend and wait_owed, the timer ends up on kOwedAnswerTime.
  struct Pass {
    bool resend = false;      // send BlockPayload() again, restart the timer with kAckTimeout
    bool give_up = false;     // no answer: the transfer failed
    bool wait_owed = false;   // a "!" came and more are owed: restart the timer with kOwedAnswerTime
    bool leave_wait = false;  // the block's wait is over
    bool operator==(const Pass&) const = default;
  };

  // file: the whole firmware file, magic and check byte included, of 5 to
  // 65,535 bytes; throws std::invalid_argument for any other size. Only the
  // payload between the magic and the check byte is ever sent; it is copied,
  // so the file may change under a running transfer without harm.
  //
  // first_block_resends: the first block's own budget; 0 sends it once, as a
  // probe for a unit that may be waiting in its bootloader.
  explicit BootTransfer(std::span<const uint8_t> file, uint8_t first_block_resends = kResendsPerBlock);

  // The data-block payload (block number, then 128 bytes) of the next block,
  // to be sent with the timer started on kAckTimeout; nullopt once the last
  // block is acknowledged or the transfer has failed.
  std::optional<Bytes> NextBlock();

  // One pass of the wait for the current block's acknowledgement. time_up:
  // the caller's timer (kAckTimeout after each send or resend,
  // kOwedAnswerTime after wait_owed) ran out; ack_seen: a "!" came since the
  // pass before. Until the block's first "!" the timeout is handled before
  // the acknowledgement is looked at: when both come in the same pass, the
  // block goes out again (or, with the budget spent, the transfer fails)
  // before the acknowledgement is taken.
  Pass WaitPass(bool time_up, bool ack_seen);

  // The block being sent, for a resend.
  const Bytes& BlockPayload() const { return block_payload_; }
  // Payload bytes taken so far × 100 / file size: below 100 even after the
  // last block, since the size counts the magic and the check byte.
  int Progress() const;
  bool Failed() const { return failed_; }
  // Every block acknowledged: the end frame may follow.
  bool Succeeded() const { return last_ && !failed_ && !waiting_; }
  // Bytes between the magic and the check byte.
  size_t PayloadSize() const { return payload_.size(); }
  // Blocks of 128 bytes, the last padded.
  size_t BlockCount() const;
  // Blocks whose wait ended without failure.
  size_t BlocksAcknowledged() const { return acknowledged_; }

 private:
  Bytes payload_;
  size_t file_size_;
  uint8_t first_block_resends_;
  size_t position_ = 0;
  size_t acknowledged_ = 0;
  uint8_t block_number_ = 0;
  uint8_t resends_left_ = 0;
  bool last_ = false;
  bool failed_ = false;
  bool waiting_ = false;
  Bytes block_payload_;
  // Of the block being sent: copies written, and answers taken for them.
  unsigned copies_ = 0;
  unsigned answers_ = 0;
};

}  // namespace kvx
