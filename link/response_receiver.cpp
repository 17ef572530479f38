#include "link/response_receiver.h"

#include <algorithm>

#include "link/crc16.h"
#include "link/expected_response_length.h"

namespace kvx {
namespace {

constexpr uint8_t kNoSingleByte = '.';
// Address, function code and the two CRC bytes around the data.
constexpr size_t kShortestCheckedFrame = 5;

}  // namespace

void ResponseReceiver::Reset() {
  rx_buffer_.clear();
  frame_found_ = false;
  frame_pos_ = 0;
}

void ResponseReceiver::Append(std::span<const uint8_t> chunk) {
  last_rx_char_ = chunk.size() == 1 ? chunk[0] : kNoSingleByte;
  rx_buffer_.insert(rx_buffer_.end(), chunk.begin(), chunk.end());
}

std::optional<Response> ResponseReceiver::ParseResponse(uint8_t slave_address) {
  if (rx_buffer_.size() > kMaxBufferLength) {
    Reset();
    return std::nullopt;
  }
  if (!frame_found_) {
    const auto start = std::find(rx_buffer_.begin(), rx_buffer_.end(), slave_address);
    if (start == rx_buffer_.end()) {
      rx_buffer_.clear();
      return std::nullopt;
    }
    frame_found_ = true;
    frame_pos_ = static_cast<uint8_t>(start - rx_buffer_.begin() + 1);
  }
  if (!FrameComplete()) return std::nullopt;
  return CheckFrame(slave_address);
}

// A frame is checked once its function code and byte count say it is all
// there. A frame that could not end within the buffer's 8-bit reach is
// checked as soon as four bytes follow its address, as any unknown code is.
bool ResponseReceiver::FrameComplete() const {
  const size_t held = rx_buffer_.size() - (frame_pos_ - 1u);
  if (held < kShortestCheckedFrame) return false;
  const auto from_address = std::span<const uint8_t>(rx_buffer_).subspan(frame_pos_ - 1u);
  const std::optional<size_t> expected = ExpectedResponseLength(from_address);
  if (!expected) return false;
  if (frame_pos_ - 1u + *expected > kMaxBufferLength) return true;
  return held >= *expected;
}

// Takes everything from the frame start to the end of the buffer as one frame,
// CRC in the last two bytes, and consumes the whole buffer whatever the
// outcome: noise before the start and anything after the frame go with it.
std::optional<Response> ResponseReceiver::CheckFrame(uint8_t slave_address) {
  const size_t length = rx_buffer_.size();
  const size_t function_index = frame_pos_;  // 0-based, just after the address
  rx_function_ = rx_buffer_[function_index];
  rx_data_.assign(rx_buffer_.begin() + static_cast<ptrdiff_t>(function_index + 1),
                  rx_buffer_.end() - 2);
  const uint16_t received = static_cast<uint16_t>(rx_buffer_[length - 1] << 8 | rx_buffer_[length - 2]);

  Bytes covered{slave_address, rx_function_};
  covered.insert(covered.end(), rx_data_.begin(), rx_data_.end());
  const uint16_t computed = Crc16(covered);

  Reset();
  if (computed != received) return std::nullopt;
  return Response{rx_function_, rx_data_};
}

}  // namespace kvx
