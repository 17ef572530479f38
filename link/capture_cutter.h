#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "link/bytes.h"
#include "link/capture_format.h"

namespace kvx {

enum class FrameProtocol { kModbus, kBootloader };

// One packet of a capture: a frame as it went out or came in.
struct CapturedFrame {
  CaptureDirection direction;
  FrameProtocol protocol;
  Bytes bytes;
  bool operator==(const CapturedFrame&) const = default;
};

// Cuts the line's traffic into the packets of a capture, so that an
// analyser decodes each answer on its own: a frame written is a packet; of
// what comes in, each Modbus answer is a packet once it is found whole, and
// bytes that made no answer (noise, a frame with a bad CRC, one cut short)
// are one packet before the next answer, the next frame written or the end
// of the answer time. What comes in after a bootloader block is a packet
// for each receive. The echo is no part of it: it is never given here.
class CaptureCutter {
 public:
  // What made no answer is held no longer than this before it is a packet.
  static constexpr size_t kMaxHeld = 512;

  // A frame goes out: what came in before it and made no answer first.
  std::vector<CapturedFrame> Sent(std::span<const uint8_t> frame, FrameProtocol protocol);
  // Bytes came in.
  std::vector<CapturedFrame> Received(std::span<const uint8_t> bytes);
  // A Modbus answer was found whole in what came in: what came before it,
  // then the answer.
  std::vector<CapturedFrame> Answer(std::span<const uint8_t> frame);
  // Nothing more will make an answer of what came in: it is a packet.
  std::vector<CapturedFrame> Flush();

 private:
  void FlushInto(std::vector<CapturedFrame>& packets);

  FrameProtocol talking_ = FrameProtocol::kModbus;
  Bytes held_;
};

}  // namespace kvx
