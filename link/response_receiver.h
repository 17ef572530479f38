#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "link/bytes.h"
#include "link/response_search.h"

namespace kvx {

// A response whose CRC matched, as handed to the response handler.
struct Response {
  uint8_t function_code;
  Bytes data;  // every byte between the function code and the CRC
  bool operator==(const Response&) const = default;
};

// The receive state of the link: collects chunks from the port and finds the
// answers in them by FindResponse (link/response_search.h): a frame start by
// the unit address, held until that frame is complete, then its CRC; after a
// start whose CRC fails the search goes on at the next address byte, inside
// that frame too. No I/O: the session feeds it and acts on what
// ParseResponse returns.
class ResponseReceiver {
 public:
  // The most bytes held (8 bits' reach): a longer buffer is dropped whole,
  // unsearched.
  static constexpr size_t kMaxBufferLength = kMaxReceiveBuffer;

  // A request is about to go out: whatever was held belongs to an old answer.
  void Reset();
  // Appends a chunk as received, without parsing it.
  void Append(std::span<const uint8_t> chunk);
  // Returns the next frame to hand on, taken out of the buffer with every
  // byte before it, so that the handler may send; nullopt while a start
  // awaits its bytes, or once nothing held can become an answer (the buffer
  // is then dropped). Bytes after a good frame stay: call again until
  // nullopt, since a chunk may bring more than one answer.
  std::optional<Response> ParseResponse(uint8_t unit_address);

  // The bytes held: once ParseResponse has given nullopt, a start that
  // awaits its bytes with the noise and failed starts in front of it, or
  // none.
  const Bytes& RxBuffer() const { return rx_buffer_; }
  // Frames from the unit asked whose CRC did not match, since the receiver
  // was made, each counted once the search has gone past it: noise that only
  // looked like the start of the answer behind it is none of them, and one
  // still held behind a start that awaits its bytes when Reset comes is not
  // counted.
  uint64_t FramesFailingCrc() const { return frames_failing_crc_; }

 private:
  Bytes rx_buffer_;
  // Where the search goes on: the bytes before it were judged already.
  size_t search_from_ = 0;
  uint64_t frames_failing_crc_ = 0;
};

}  // namespace kvx
