#include "link/response_receiver.h"

#include <algorithm>

#include "link/crc16.h"
#include "link/expected_response_length.h"

namespace kvx {
namespace {

// Address, function code and the two CRC bytes around the data.
constexpr size_t kShortestCheckedFrame = 5;

}  // namespace

void ResponseReceiver::Reset() {
  rx_buffer_.clear();
  frame_found_ = false;
  frame_pos_ = 0;
}

void ResponseReceiver::Append(std::span<const uint8_t> chunk) {
  rx_buffer_.insert(rx_buffer_.end(), chunk.begin(), chunk.end());
}

std::optional<Response> ResponseReceiver::ParseResponse(uint8_t unit_address) {
  if (rx_buffer_.size() > kMaxBufferLength) {
    Reset();
    return std::nullopt;
  }
  if (!frame_found_) {
    const auto start = std::find(rx_buffer_.begin(), rx_buffer_.end(), unit_address);
    if (start == rx_buffer_.end()) {
      rx_buffer_.clear();
      return std::nullopt;
    }
    frame_found_ = true;
    frame_pos_ = static_cast<uint8_t>(start - rx_buffer_.begin() + 1);
  }
  // A frame is checked once its function code and byte count say it is all
  // there. A frame that could not end within the buffer's 8-bit reach is
  // checked as soon as four bytes follow its address, as any unknown code is.
  const size_t held = rx_buffer_.size() - (frame_pos_ - 1u);
  if (held < kShortestCheckedFrame) return std::nullopt;
  const size_t length = FrameLength();
  if (held < length) return std::nullopt;
  return CheckFrame(unit_address, length);
}

// From the address byte on: the length the function code and byte count give,
// or, for a frame that could not end within the buffer's reach, everything held.
size_t ResponseReceiver::FrameLength() const {
  const size_t start = frame_pos_ - 1u;
  const auto from_address = std::span<const uint8_t>(rx_buffer_).subspan(start);
  const std::optional<size_t> expected = ExpectedResponseLength(from_address);
  if (!expected || start + *expected > kMaxBufferLength) return from_address.size();
  return *expected;
}

// Takes the frame by its length, CRC in its last two bytes. Noise before the
// start goes with it. A good frame leaves the bytes after it as the start of
// what comes next (on RS-485 a stray byte often follows an answer); a bad one
// takes the whole buffer with it.
std::optional<Response> ResponseReceiver::CheckFrame(uint8_t unit_address, size_t length) {
  const size_t start = frame_pos_ - 1u;
  const size_t end = start + length;
  // The address taken is the one asked for now, also for a start held while
  // the address changed.
  const auto frame = std::span<const uint8_t>(rx_buffer_).subspan(start, end - start);
  if (frame[0] != unit_address || !EndsWithItsCrc(frame)) {
    if (frame[0] == unit_address) ++frames_failing_crc_;
    Reset();
    return std::nullopt;
  }
  const size_t function_index = frame_pos_;  // 0-based, just after the address
  Response response{rx_buffer_[function_index], Bytes(rx_buffer_.begin() + static_cast<ptrdiff_t>(function_index + 1),
                                                      rx_buffer_.begin() + static_cast<ptrdiff_t>(end - 2))};
  rx_buffer_.erase(rx_buffer_.begin(), rx_buffer_.begin() + static_cast<ptrdiff_t>(end));
  frame_found_ = false;
  frame_pos_ = 0;
  return response;
}

}  // namespace kvx
