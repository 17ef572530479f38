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
// the unit address, held until that frame is complete, then its CRC; a start
// whose CRC fails gives way to the next. No I/O: the window feeds it and acts
// on what ParseResponse returns.
class ResponseReceiver {
 public:
  // The parser counts in 8 bits: a longer buffer is dropped whole.
  static constexpr size_t kMaxBufferLength = kMaxReceiveBuffer;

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
  // receiver was made: noise that only looked like the start of the answer
  // behind it is none of them.
  uint64_t FramesFailingCrc() const { return frames_failing_crc_; }

 private:
  Bytes rx_buffer_;
  // Where the search goes on: the bytes before it were judged already.
  size_t search_from_ = 0;
  uint64_t frames_failing_crc_ = 0;
};

}  // namespace kvx
