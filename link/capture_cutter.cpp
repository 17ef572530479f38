/*
 * Turns traffic into capture packets, returned oldest first. Received gathers Modbus bytes in
 * held_, Answer cuts a found frame out of them, and Sent or Flush empties what is left. The
 * protocol of the last frame sent decides whether received bytes are held at all.
 */
#include "link/capture_cutter.h"

#include <algorithm>

namespace kvx {

std::vector<CapturedFrame> CaptureCutter::Sent(std::span<const uint8_t> frame, FrameProtocol protocol) {
  std::vector<CapturedFrame> packets;
  FlushInto(packets);
  talking_ = protocol;
  packets.push_back({CaptureDirection::kSent, protocol, Bytes(frame.begin(), frame.end())});
  return packets;
}

std::vector<CapturedFrame> CaptureCutter::Received(std::span<const uint8_t> bytes) {
  std::vector<CapturedFrame> packets;
  if (bytes.empty()) return packets;
  if (talking_ == FrameProtocol::kBootloader) {
    packets.push_back({CaptureDirection::kReceived, FrameProtocol::kBootloader, Bytes(bytes.begin(), bytes.end())});
    return packets;
  }
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  // Everything held goes at once: 510 bytes and 3 more make one packet of 513.
  if (held_.size() > kMaxHeld) FlushInto(packets);
  return packets;
}

std::vector<CapturedFrame> CaptureCutter::Answer(std::span<const uint8_t> frame) {
  std::vector<CapturedFrame> packets;
  // The bootloader's replies are packets already.
  if (talking_ == FrameProtocol::kBootloader) return packets;
  const auto found = std::search(held_.begin(), held_.end(), frame.begin(), frame.end());
  // If the frame is no longer in held_, say after a flush at the limit, held_ stays as it is and
  // the answer still becomes a packet.
  if (found != held_.end()) {
    if (found != held_.begin()) {
      packets.push_back({CaptureDirection::kReceived, FrameProtocol::kModbus, Bytes(held_.begin(), found)});
    }
    // Bytes after the answer stay held.
    held_.erase(held_.begin(), found + static_cast<std::ptrdiff_t>(frame.size()));
  }
  packets.push_back({CaptureDirection::kReceived, FrameProtocol::kModbus, Bytes(frame.begin(), frame.end())});
  return packets;
}

std::vector<CapturedFrame> CaptureCutter::Flush() {
  std::vector<CapturedFrame> packets;
  FlushInto(packets);
  return packets;
}

void CaptureCutter::FlushInto(std::vector<CapturedFrame>& packets) {
  if (held_.empty()) return;
  packets.push_back({CaptureDirection::kReceived, FrameProtocol::kModbus, std::move(held_)});
  // A moved-from vector has no promised content; this makes it empty for certain.
  held_.clear();
}

}  // namespace kvx
