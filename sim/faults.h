#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "link/bytes.h"

namespace kvx::sim {

enum class SplitMode {
  kWhole,      // every answer in one piece
  kRandom,     // pieces of random sizes drawn from split_seed
  kOneByte,    // one byte at a time
  kCutPoints,  // cut after each count of bytes in cut_after
};

// Misbehaviour of the unit or of its line, each off by default.
struct Faults {
  std::chrono::microseconds answer_delay{0};
  SplitMode split = SplitMode::kWhole;
  uint32_t split_seed = 1;
  std::vector<size_t> cut_after;
  std::chrono::microseconds chunk_gap{1000};
  // Every Nth bootloader acknowledgement is lost; 0 loses none.
  unsigned drop_every_nth_ack = 0;
  // Sent in front of every answer, acknowledgements included.
  Bytes noise_before_answer;
  // Sent right after every answer, as an RS-485 driver releasing the line does.
  Bytes noise_after_answer;
  // The line gives back every byte written to it before the unit's answer,
  // as a two-wire RS-485 adapter that hears its own transmission does.
  bool echo = false;
  // Modbus answers carry this address instead of the unit's own.
  std::optional<uint8_t> answer_from_address;
  // Every Modbus answer reaches the line with its CRC damaged.
  bool bad_crc = false;
  // Every Modbus answer is cut off after this many bytes, never sent whole.
  std::optional<size_t> cut_short_after;
  // Every Modbus answer, its CRC right, does not fit its request: a read's
  // carries one register more, a write's echoes the register after it.
  bool mismatch = false;
  // The faults of the answer above (its address, CRC, length and fit) start
  // once an update is complete: the unit is found and updated first.
  bool answer_faults_after_update = false;
  // Bytes come in and go out no faster than kCharTime each.
  bool line_speed = false;
  // Frames are counted from 1 over the unit's life (frames_received()).
  // From this frame on the unit still obeys but sends nothing.
  std::optional<uint64_t> silent_from_frame;
  // This frame closes the line instead of being answered.
  std::optional<uint64_t> hang_up_at_frame;
  // Bootloader data frames are counted from 1 as they reach the unit, a lost
  // one included (data_frames_received()).
  // The answer to this data frame is held on the line for late_answer_delay;
  // answers to later frames overtake it.
  std::optional<uint64_t> late_answer_to_data_frame;
  std::chrono::microseconds late_answer_delay{1500000};
  // This data frame is lost on the line: neither stored nor answered.
  std::optional<uint64_t> lost_data_frame;
  // This data frame reaches the unit with its sum damaged: it is refused
  // without an answer.
  std::optional<uint64_t> bad_sum_data_frame;
  // Once an update is complete the unit answers nothing more: it never
  // comes back from its bootloader.
  bool silent_after_update = false;
  // Once an update is complete, register 100 gives this version byte.
  std::optional<uint8_t> version_after_update;
};

}  // namespace kvx::sim
