#include "link/echo_filter.h"

namespace kvx {

void EchoFilter::Expect(std::span<const uint8_t> frame) {
  frame_.assign(frame.begin(), frame.end());
  matched_ = 0;
  expecting_ = !frame_.empty();
}

EchoFilter::Split EchoFilter::Take(std::span<const uint8_t> chunk) {
  Split split;
  if (!expecting_) {
    split.rest.assign(chunk.begin(), chunk.end());
    return split;
  }
  const size_t matched_before = matched_;
  size_t i = 0;
  while (i < chunk.size() && matched_ < frame_.size() && chunk[i] == frame_[matched_]) {
    ++i;
    ++matched_;
  }
  if (matched_ == frame_.size()) {
    expecting_ = false;
    if (!echoes_) split.recalled = matched_before;
    echoes_ = true;
    split.echo = frame_;
    split.rest.assign(chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end());
  } else if (!echoes_) {
    // Nothing held on a line not known to echo: the bytes are followed only
    // to recognise a whole echo later.
    if (i < chunk.size()) expecting_ = false;
    split.rest.assign(chunk.begin(), chunk.end());
  } else if (i < chunk.size()) {
    // A byte differed: what was held was the start of something else.
    expecting_ = false;
    split.rest.assign(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(matched_));
    split.rest.insert(split.rest.end(), chunk.begin() + static_cast<std::ptrdiff_t>(i), chunk.end());
  }
  return split;
}

Bytes EchoFilter::Release() {
  Bytes held;
  if (Holding()) held.assign(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(matched_));
  expecting_ = false;
  matched_ = 0;
  return held;
}

void EchoFilter::Reset() {
  frame_.clear();
  matched_ = 0;
  expecting_ = false;
  echoes_ = false;
}

}  // namespace kvx
