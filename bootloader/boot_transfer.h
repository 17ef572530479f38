#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "link/bytes.h"

namespace kvx {

inline const std::string kNoAnswerMessage = "Brak odpowiedzi z KVX, aktualizacja nieudana";

// One firmware transfer to the unit's bootloader, stop-and-wait: the payload
// of the file in numbered 128-byte blocks, each resent while its
// acknowledgement is late and the block's resend budget lasts. No I/O and no
// clock: the window sends what it is given and reports, after each processing
// of messages, what the 100 ms ticks left of AckTimer and whether "!" came.
//
// The unit answers every copy of a block that reaches it, so a block sent n
// times may still be owed n - 1 answers once its first "!" is in. Those
// must not acknowledge the next block: had that one been lost, the update
// would end with a block missing. So the next block waits until every copy is
// answered, or until the line has been quiet for kQuietTicks since the last
// answer (the copies still unanswered were lost). A block sent once goes on
// at its first "!".
class BootTransfer {
 public:
  // Ticks of the 100 ms timer that a block waits for its acknowledgement.
  static constexpr uint16_t kAckTimeoutTicks = 10;
  // Answers still owed for a resent block are given up after this long
  // without one: an answer as late as two timeouts is still waited for.
  static constexpr uint16_t kQuietTicks = 2 * kAckTimeoutTicks;
  // Renewed for every block.
  static constexpr uint8_t kResendsPerBlock = 5;

  // What one pass of the wait asks of the window, in this order.
  struct Pass {
    bool resend = false;         // send BlockPayload() again, process messages once, restart AckTimer
    bool give_up = false;        // beep, kNoAnswerMessage, process messages once
    bool restart_timer = false;  // an answer came, more are owed: AckTimer := kQuietTicks
    bool leave_wait = false;     // the block's wait is over
    bool operator==(const Pass&) const = default;
  };

  // file: the whole firmware file, magic and check byte included, of 5 to
  // 65,535 bytes; throws std::invalid_argument for any other size. Only the
  // payload between the magic and the check byte is ever sent; it is copied,
  // so the file may change under a running transfer without harm.
  explicit BootTransfer(std::span<const uint8_t> file);

  // The data-block payload (block number, then 128 bytes) of the next block,
  // to be sent with AckTimer set to kAckTimeoutTicks; nullopt once the last
  // block is acknowledged or the transfer has failed.
  std::optional<Bytes> NextBlock();

  // One pass of the wait for the current block's acknowledgement; ack_seen:
  // a "!" came since the pass before (the window clears it once reported).
  // Until the block's first "!" the timeout is handled before the
  // acknowledgement is looked at: when both come in the same pass, the block
  // goes out again (or, with the budget spent, the transfer fails) before the
  // acknowledgement is taken.
  Pass WaitPass(uint16_t ack_timer, bool ack_seen);

  // The block being sent, for a resend.
  const Bytes& BlockPayload() const { return block_payload_; }
  // Payload bytes taken so far × 100 / file size: below 100 even after the
  // last block, since the size counts the magic and the check byte.
  int Progress() const;
  bool Failed() const { return failed_; }
  // Every block acknowledged: the end frame may follow.
  bool Succeeded() const { return last_ && !failed_ && !waiting_; }
  uint8_t ResendsLeft() const { return resends_left_; }

 private:
  Bytes payload_;
  size_t file_size_;
  size_t position_ = 0;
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
