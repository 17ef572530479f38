#pragma once

#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx::sim {

// One bootloader visit of the unit: data blocks in order, then the end frame.
// The image is the 128-byte blocks as received, one after another (the
// sender pads its last block with 0xFF).
class BootloaderSession {
 public:
  enum class Outcome {
    kBadSum,      // no answer
    kOutOfOrder,  // neither the expected block nor the last one again
    kFull,        // beyond what the unit's flash holds
    kStored,      // answered "!"
    kRepeated,    // the last stored block again: answered, not stored
    kFinished,    // end frame: the image is complete
  };

  // The unit's flash: blocks beyond it are refused.
  static constexpr size_t kCapacity = size_t{128} * 1024;

  // frame: a whole "M" frame as framed by ExamineBootFrameHead.
  Outcome Take(std::span<const uint8_t> frame);
  const Bytes& image() const { return image_; }

 private:
  Bytes image_;
  uint8_t expected_block_ = 0;
  bool any_stored_ = false;
};

}  // namespace kvx::sim
