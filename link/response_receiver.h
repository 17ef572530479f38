#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/bytes.h"

namespace kvx {

// A response whose CRC matched, as handed to the response handler.
struct Response {
  uint8_t function_code;
  Bytes data;  // every byte between the function code and the CRC
  bool operator==(const Response&) const = default;
};

// The receive state of the link: collects chunks from the port, finds a frame
// start by the unit address, waits until that frame is complete and checks
// its CRC. No I/O: the window feeds it and acts on what ParseResponse returns.
class ResponseReceiver {
 public:
  // The parser counts in 8 bits: a longer buffer is dropped whole.
  static constexpr size_t kMaxBufferLength = 255;

  // A request is about to go out: whatever was held belongs to an old answer.
  void Reset();
  // Appends a chunk as received, without parsing it.
  void Append(std::span<const uint8_t> chunk);
  // Returns the next frame to hand on, with the frame taken out of the
  // buffer so that the handler may send; nullopt while collecting or after a
  // drop. Bytes after a good frame stay: call again until nullopt, since a
  // chunk may bring more than one answer.
  std::optional<Response> ParseResponse(uint8_t unit_address);

  // The bytes held: noise not yet dropped, or the part of an answer so far.
  const Bytes& RxBuffer() const { return rx_buffer_; }
  // Frames from the unit asked whose CRC did not match, dropped, since the
  // receiver was made.
  uint64_t FramesFailingCrc() const { return frames_failing_crc_; }

 private:
  size_t FrameLength() const;
  std::optional<Response> CheckFrame(uint8_t unit_address, size_t length);

  Bytes rx_buffer_;
  bool frame_found_ = false;
  uint8_t frame_pos_ = 0;  // 1-based, 0 when none
  uint64_t frames_failing_crc_ = 0;
};

}  // namespace kvx
