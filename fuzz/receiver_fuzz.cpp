// The response reassembly on any line: chunks of sizes taken from the input,
// a request (Reset) now and then, every answer taken as the window takes it.
//
// Input: the unit address, then steps. A step byte below 0xF0 feeds a chunk
// of (step % 24) bytes, 0xF0..0xFE a long chunk of 40 to 600 bytes, 0xFF is a
// request going out. A chunk's bytes follow its step byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "fuzz/fuzz_input.h"
#include "link/crc16.h"
#include "link/response_receiver.h"

namespace kvx::fuzz {
namespace {

constexpr uint8_t kRequestStep = 0xFF;
constexpr uint8_t kFirstLongStep = 0xF0;

// Everything the receiver was fed, to tell what it may hold and hand over.
class ReceiverWatch {
 public:
  explicit ReceiverWatch(uint8_t unit) : unit_(unit) {}

  void Request(ResponseReceiver& receiver) {
    receiver.Reset();
    // Nothing fed before a request may come back.
    taken_up_to_ = line_.size();
    KVX_FUZZ_CHECK(receiver.RxBuffer().empty());
  }

  void Feed(ResponseReceiver& receiver, const Bytes& chunk) {
    line_.insert(line_.end(), chunk.begin(), chunk.end());
    receiver.Append(chunk);
    // A chunk may complete several answers; the window asks until nullopt.
    // Each answer takes bytes out, so the loop ends.
    for (size_t asked = 0;; ++asked) {
      KVX_FUZZ_CHECK(asked <= line_.size());
      const std::optional<Response> response = receiver.ParseResponse(unit_);
      HoldsOnlyWhatItMay(receiver, !response);
      if (!response) break;
      OnTheLine(*response);
    }
  }

 private:
  // At most 255 bytes, the newest of the line and none from before the last
  // answer or request. Once a parse found nothing to hand over, bytes are
  // held only for a frame start, our address byte among them; the bytes
  // behind an answer just taken are searched at the next parse.
  void HoldsOnlyWhatItMay(const ResponseReceiver& receiver, bool nothing_handed) const {
    const Bytes& buffer = receiver.RxBuffer();
    KVX_FUZZ_CHECK(buffer.size() <= ResponseReceiver::kMaxBufferLength);
    KVX_FUZZ_CHECK(buffer.size() <= line_.size() - taken_up_to_);
    KVX_FUZZ_CHECK(std::equal(buffer.begin(), buffer.end(), line_.end() - static_cast<ptrdiff_t>(buffer.size())));
    if (nothing_handed) {
      KVX_FUZZ_CHECK(buffer.empty() || std::find(buffer.begin(), buffer.end(), unit_) != buffer.end());
    }
  }

  // A handed-over frame was on the line in one piece, CRC included, after
  // the frame handed over before it. It may have ended in an earlier chunk,
  // when a start before it was awaiting bytes that then showed it to be noise.
  void OnTheLine(const Response& response) {
    KVX_FUZZ_CHECK(!response.data.empty());
    Bytes frame{unit_, response.function_code};
    frame.insert(frame.end(), response.data.begin(), response.data.end());
    AppendCrc(frame);
    KVX_FUZZ_CHECK(frame.size() <= ResponseReceiver::kMaxBufferLength);
    const auto found =
        std::search(line_.begin() + static_cast<ptrdiff_t>(taken_up_to_), line_.end(), frame.begin(), frame.end());
    KVX_FUZZ_CHECK(found != line_.end());
    taken_up_to_ = static_cast<size_t>(found - line_.begin()) + frame.size();
  }

  const uint8_t unit_;
  Bytes line_;
  size_t taken_up_to_ = 0;  // in line_: the end of the last answer, or the last request
};

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const uint8_t unit = input.Byte();
  ResponseReceiver receiver;
  ReceiverWatch watch(unit);
  while (!input.empty()) {
    const uint8_t step = input.Byte();
    if (step == kRequestStep) {
      watch.Request(receiver);
      continue;
    }
    const size_t length = step < kFirstLongStep ? step % 24u : (step - kFirstLongStep + 1u) * 40u;
    watch.Feed(receiver, Exact(input.Take(length)));
  }
  return 0;
}
