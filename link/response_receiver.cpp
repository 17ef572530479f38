#include "link/response_receiver.h"

namespace kvx {

void ResponseReceiver::Reset() {
  rx_buffer_.clear();
  search_from_ = 0;
}

void ResponseReceiver::Append(std::span<const uint8_t> chunk) {
  rx_buffer_.insert(rx_buffer_.end(), chunk.begin(), chunk.end());
}

// Noise before a start stays with it until its frame is taken, so that the
// buffer shows what came in. A good frame leaves the bytes after it as the
// start of what comes next (on RS-485 a stray byte often follows an answer).
std::optional<Response> ResponseReceiver::ParseResponse(uint8_t unit_address) {
  if (rx_buffer_.size() > kMaxBufferLength) {
    Reset();
    return std::nullopt;
  }
  // The address searched for is the one asked for now, also for a start
  // held while the address changed.
  const ResponseSearch search = FindResponse(rx_buffer_, unit_address, search_from_);
  frames_failing_crc_ += search.frames_failing_crc;
  switch (search.outcome) {
    case ResponseSearch::Outcome::kNone:
      Reset();
      return std::nullopt;
    case ResponseSearch::Outcome::kAwaiting:
      search_from_ = search.resume_at;
      return std::nullopt;
    case ResponseSearch::Outcome::kAnswer:
      break;
  }
  const auto function_code = rx_buffer_.begin() + static_cast<ptrdiff_t>(search.start + 1);
  const auto end = rx_buffer_.begin() + static_cast<ptrdiff_t>(search.start + search.length);
  Response response{*function_code, Bytes(function_code + 1, end - 2)};
  rx_buffer_.erase(rx_buffer_.begin(), end);
  search_from_ = 0;
  return response;
}

}  // namespace kvx
