/*
 * Plays the unit on one serial line: bytes go in, the registers or the bootloader act on them, and
 * timed answers come out. Feed passes bytes one by one to TakeByte, which gathers them in
 * received_ and cuts off whole frames; the current mode picks the framing and the handler. Answers
 * wait in answers_ until TakeOutput fetches them. The clock is never read here: time comes from
 * the caller, who can use NextWakeUp to know when to call again without new bytes.
 */
#include "sim/device_model.h"

#include "link/crc16.h"
#include "link/function_codes.h"
#include "sim/frame_head.h"

namespace kvx::sim {
namespace {

constexpr uint8_t kBroadcast = 0;
constexpr uint8_t kAcknowledge = 0x21;  // "!"
constexpr uint8_t kDataBlockCommand = 0x65;

// Low byte of a write to register 100.
constexpr uint8_t kCommandReset = 0x01;
constexpr uint8_t kCommandAddress = 0x02;

Bytes WithCrc(Bytes frame) {
  AppendCrc(frame);
  return frame;
}

}  // namespace

// The echo must be queued before the bytes are taken, as taking them may queue the answer. Its
// time is also worked out before receive_busy_until_ moves: 8 bytes on an idle line are heard at
// now plus 8 character times, the instant TakeByte gets for the last of them.
void DeviceModel::Feed(std::span<const uint8_t> bytes, Clock::time_point now) {
  if (faults_.echo && !line_closed_ && !bytes.empty()) {
    // Heard back once its last byte is on the line, so before any answer.
    const Clock::time_point heard =
        faults_.line_speed ? std::max(now, receive_busy_until_) + kCharTime * static_cast<long>(bytes.size()) : now;
    Trace(now, "echo", bytes);
    answers_.Echo(bytes, heard);
  }
  if (faults_.line_speed) {
    // Starts where the previous feed ended if that is still ahead, so bytes fed in quick
    // succession queue up instead of overlapping.
    Clock::time_point at = std::max(now, receive_busy_until_);
    for (uint8_t byte : bytes) {
      at += kCharTime;
      TakeByte(byte, at);
    }
    receive_busy_until_ = at;
  } else {
    for (uint8_t byte : bytes) TakeByte(byte, now);
  }
}

void DeviceModel::Tick(Clock::time_point now) {
  if (mode_ == UnitMode::kBootloader && !held_in_bootloader_ && now >= listen_until_) {
    Trace(now, "bootloader: nothing heard, back to Modbus");
    EnterModbus();
  }
}

std::vector<Chunk> DeviceModel::TakeOutput(Clock::time_point now) { return answers_.TakeDue(now); }

// The earlier of the next due answer and the end of listening; empty when neither is pending. A
// held bootloader has no end of listening, just as in Tick.
std::optional<Clock::time_point> DeviceModel::NextWakeUp() const {
  auto next = answers_.NextDue();
  if (mode_ == UnitMode::kBootloader && !held_in_bootloader_ && (!next || listen_until_ < *next)) {
    next = listen_until_;
  }
  return next;
}

// Restarts the random cuts from the seed, so the same faults give the same cuts again. The frame
// counters run on: frame numbers in the new faults still count from the start of the unit's life.
void DeviceModel::SetFaults(Faults faults) {
  faults_ = std::move(faults);
  answers_.Reseed(faults_.split_seed);
}

void DeviceModel::PowerOnInBootloader() {
  mode_ = UnitMode::kBootloader;
  session_ = BootloaderSession{};
  held_in_bootloader_ = true;
}

void DeviceModel::HangUp() {
  line_closed_ = true;
  answers_.Clear();
  received_.clear();
}

std::vector<TraceLine> DeviceModel::TakeTrace() {
  std::vector<TraceLine> taken;
  taken.swap(trace_);
  return taken;
}

// Examines the buffer until its head needs more bytes. It ends because each further round has
// removed at least one byte, and an empty buffer needs more. The mode is read anew each round,
// since the frame just handled may have changed it.
void DeviceModel::TakeByte(uint8_t byte, Clock::time_point at) {
  if (line_closed_) return;
  Tick(at);
  received_.push_back(byte);
  for (;;) {
    const bool modbus = mode_ == UnitMode::kModbus;
    const HeadVerdict head = modbus ? ExamineRequestHead(received_) : ExamineBootFrameHead(received_);
    switch (head.kind) {
      case HeadKind::kFrame: {
        // Copied out before the erase: the handlers work on a span, and a hang-up inside them
        // empties received_.
        const Bytes frame(received_.begin(), received_.begin() + head.length);
        received_.erase(received_.begin(), received_.begin() + head.length);
        if (modbus) {
          HandleRequest(frame, at);
        } else {
          HandleBootFrame(frame, at);
        }
        if (line_closed_) return;
        continue;
      }
      case HeadKind::kNotAFrame:
        Discard(1, at);
        continue;
      case HeadKind::kNeedMore:
        if (modbus) {
          // Gets past a broken-off frame without waiting out its claimed length. With 7 stale
          // bytes of a function 16 request whose byte count is 20, the head waits for 29 bytes;
          // when an 8-byte read follows, its last byte makes 15, the read is found at offset 7 and
          // the 7 are dropped.
          if (const auto start = RequestEndingHere(received_)) {
            Discard(*start, at);
            continue;
          }
        }
        return;
    }
  }
}

void DeviceModel::HandleRequest(std::span<const uint8_t> frame, Clock::time_point at) {
  const uint8_t address = frame[0];
  if (address != state_.address && address != kBroadcast) {
    Trace(at, "RX for another unit", frame);
    return;
  }
  Trace(at, "RX", frame);
  if (!CountFrame(frame, at)) return;
  if (inputs_pattern_) state_.inputs = inputs_pattern_->InputsAt(at);
  // Serves the frame without its address and its two CRC bytes: 5 bytes of an 8-byte read.
  const RequestOutcome outcome = ServeRequest(state_, frame.subspan(1, frame.size() - 3));
  // A broadcast is obeyed and never answered.
  if (address != kBroadcast) Answer(Damaged(outcome.answer), at);
  // After the answer, which takes its address from state_: a unit told to move still answers from
  // its old address.
  if (outcome.device_command) CarryOut(*outcome.device_command, at);
}

// The order decides what the receiver sees. The mismatch comes before the CRC, so that the CRC
// fits the altered frame; the CRC is damaged after it is made, and the cut comes last. A read's
// byte count of 4 becomes 6 with two zero bytes added; a write's register 0x00FF becomes 0x0100.
// Other function codes pass the mismatch unchanged.
Bytes DeviceModel::Damaged(const Bytes& answer) const {
  const bool faulty = !faults_.answer_faults_after_update || updates_completed_ > 0;
  Bytes frame{faulty ? faults_.answer_from_address.value_or(state_.address) : state_.address};
  frame.insert(frame.end(), answer.begin(), answer.end());
  if (!faulty) return WithCrc(std::move(frame));
  if (faults_.mismatch && frame.size() > 2) {
    if (frame[1] == kReadHoldingRegisters) {
      // The byte count and the data of one register more.
      frame[2] = static_cast<uint8_t>(frame[2] + 2);
      frame.insert(frame.end(), {0x00, 0x00});
    } else if (frame[1] == kWriteMultipleRegisters && frame.size() >= 4) {
      const uint16_t next = static_cast<uint16_t>(((frame[2] << 8) | frame[3]) + 1);
      frame[2] = static_cast<uint8_t>(next >> 8);
      frame[3] = static_cast<uint8_t>(next & 0xFF);
    }
  }
  frame = WithCrc(std::move(frame));
  if (faults_.bad_crc) frame.back() ^= 0xFF;
  if (faults_.cut_short_after && *faults_.cut_short_after < frame.size()) frame.resize(*faults_.cut_short_after);
  return frame;
}

// The low byte selects the action and the high byte is its argument: 0x0502 moves the unit to
// address 5.
void DeviceModel::CarryOut(uint16_t command, Clock::time_point at) {
  const uint8_t high = static_cast<uint8_t>(command >> 8);
  const uint8_t low = static_cast<uint8_t>(command & 0xFF);
  switch (low) {
    case kCommandReset:
      mode_ = UnitMode::kBootloader;
      session_ = BootloaderSession{};
      listen_until_ = at + listen_time_;
      Trace(at, "reset: bootloader listening");
      break;
    case kCommandAddress:
      state_.address = high;
      Trace(at, "address changed", Bytes{high});
      break;
    case 0x00:
    case 0x04:
    case 0x08:
      // 0x00, 0x04 and 0x08 become modes 0, 1 and 2.
      state_.mode = static_cast<uint8_t>(low >> 2);
      Trace(at, "mode set", Bytes{state_.mode});
      break;
    default:
      Trace(at, "unknown command ignored", Bytes{high, low});
      break;
  }
}

void DeviceModel::HandleBootFrame(std::span<const uint8_t> frame, Clock::time_point at) {
  using Outcome = BootloaderSession::Outcome;
  const bool data_frame = frame[1] == kDataBlockCommand;
  if (data_frame) ++data_frames_received_;
  // Counted before the loss, so a lost frame uses up its number. An unset fault matches nothing,
  // as an empty optional never equals a count. The lost frame does not prolong the listening.
  if (data_frame && faults_.lost_data_frame == data_frames_received_) {
    Trace(at, "lost on the line", frame);
    return;
  }
  // Declared out here because frame may point into it until the end of the method.
  Bytes damaged;
  if (data_frame && faults_.bad_sum_data_frame == data_frames_received_) {
    damaged.assign(frame.begin(), frame.end());
    damaged.back() ^= 0x01;
    frame = damaged;
  }
  const Outcome outcome = session_.Take(frame);
  if (outcome == Outcome::kBadSum) {
    Trace(at, "RX boot frame with a bad sum", frame);
    return;
  }
  Trace(at, "RX", frame);
  // Each good frame keeps the bootloader listening.
  listen_until_ = at + listen_time_;
  // Comes after Take, which alone tells whether the sum is good. The block of a frame that hangs
  // up may thus already be in the session.
  if (!CountFrame(frame, at)) return;
  switch (outcome) {
    case Outcome::kStored:
    case Outcome::kRepeated: {
      // Repeated blocks count too: with every 3rd lost, the 3rd goes missing and the answer to the
      // repeat is the 4th, which gets through.
      ++acks_;
      if (faults_.drop_every_nth_ack != 0 && acks_ % faults_.drop_every_nth_ack == 0) {
        Trace(at, "ack lost");
        return;
      }
      const uint8_t ack[] = {kAcknowledge};
      if (faults_.late_answer_to_data_frame == data_frames_received_) {
        Trace(at, "TX held on the line", ack);
        answers_.SendOutOfTurn(ack, at + faults_.late_answer_delay);
        return;
      }
      Answer(ack, at);
      return;
    }
    case Outcome::kFinished:
      // Copied before EnterModbus, which throws the session away. A visit that times out leaves
      // image_ as it was.
      image_ = session_.image();
      ++updates_completed_;
      if (faults_.version_after_update) state_.firmware_version = *faults_.version_after_update;
      Trace(at, "update complete, image bytes: " + std::to_string(image_.size()));
      held_in_bootloader_ = false;
      EnterModbus();
      return;
    case Outcome::kBadSum:
    case Outcome::kOutOfOrder:
    case Outcome::kFull:
      Trace(at, "boot frame refused");
      return;
  }
}

// Callers must stop on false, as HangUp has cleared the buffers. Frames of both modes share this
// one count.
bool DeviceModel::CountFrame(std::span<const uint8_t> frame, Clock::time_point at) {
  ++frames_received_;
  if (faults_.hang_up_at_frame && frames_received_ == *faults_.hang_up_at_frame) {
    Trace(at, "hang-up", frame);
    HangUp();
    return false;
  }
  return true;
}

// The count already includes the frame being answered: silent from 3 means that 1 and 2 are
// answered and 3 is not. Noise joins the answer before it is sent, so the split fault cuts them as
// one run.
void DeviceModel::Answer(std::span<const uint8_t> answer, Clock::time_point at) {
  if ((faults_.silent_from_frame && frames_received_ >= *faults_.silent_from_frame) ||
      (faults_.silent_after_update && updates_completed_ > 0)) {
    Trace(at, "silent, not sent", answer);
    return;
  }
  Bytes wire = faults_.noise_before_answer;
  wire.insert(wire.end(), answer.begin(), answer.end());
  wire.insert(wire.end(), faults_.noise_after_answer.begin(), faults_.noise_after_answer.end());
  Trace(at, "TX", wire);
  answers_.Send(wire, at, faults_);
}

// The bytes are copied to the trace before the erase, since dropped points into received_. The
// text "dropped" is also the mark by which a run is continued, so both uses must match; a joined
// line keeps the time of its first byte.
void DeviceModel::Discard(size_t count, Clock::time_point at) {
  const auto dropped = std::span<const uint8_t>(received_).first(count);
  // A run of garbage makes one line, not one a byte.
  if (tracing_ && !trace_.empty() && trace_.back().what == "dropped") {
    trace_.back().bytes.insert(trace_.back().bytes.end(), dropped.begin(), dropped.end());
  } else {
    Trace(at, "dropped", dropped);
  }
  received_.erase(received_.begin(), received_.begin() + static_cast<long>(count));
}

void DeviceModel::EnterModbus() {
  mode_ = UnitMode::kModbus;
  session_ = BootloaderSession{};
}

void DeviceModel::Trace(Clock::time_point at, std::string what, std::span<const uint8_t> bytes) {
  if (!tracing_) return;
  trace_.push_back({at, std::move(what), Bytes(bytes.begin(), bytes.end())});
}

}  // namespace kvx::sim
