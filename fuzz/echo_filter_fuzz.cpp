// The echo filter on any line: exchanges of a request (read, write or a
// bootloader block) and what comes back, the echo whole, cut short, damaged
// or missing, stale bytes before it, the answer, a refusal or nothing after
// it, all in any chunks; the answer time may run out in the middle, and a new
// connection may begin before any exchange.
//
// Input: exchanges. Each: a step byte (bits 0-1 the request, 2-3 the echo:
// none, whole, cut short, damaged; 4-5 what answers: the answer, a refusal,
// nothing, the answer twice; bit 6 stale bytes first; bit 7 the answer time
// runs out at a cut), a cuts byte (bits 0-2 how many cuts, bit 3 a new
// connection first), then the request's bytes, the echo's, the stale bytes,
// the cut offsets and the offset where the time runs out.
//
// Checked: nothing is lost, invented or reordered; what is set aside is the
// frame written, only when the line gave it back first and whole, and never
// an answer's byte; a whole echo is recognised on the first exchange of a
// connection too; until the line has echoed every chunk passes at once.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/crc16.h"
#include "link/echo_filter.h"

namespace kvx::fuzz {
namespace {

enum RequestKind : uint8_t { kRead, kWrite, kBootBlock, kReadOfMany };
enum EchoKind : uint8_t { kNoEcho, kWholeEcho, kShortEcho, kDamagedEcho };
enum AnswerKind : uint8_t { kAnswer, kRefusal, kSilence, kAnswerTwice };

constexpr uint8_t kBootAck = '!';

struct Exchange {
  Bytes frame;
  Bytes answer;
};

Exchange MakeExchange(RequestKind kind, AnswerKind answer_kind, FuzzInput& input) {
  Exchange exchange;
  const uint8_t address = input.Byte();
  const uint8_t reg = input.Byte();
  const uint8_t value = input.Byte();
  Bytes& frame = exchange.frame;
  Bytes& answer = exchange.answer;
  switch (kind) {
    case kRead:
    case kReadOfMany: {
      const uint8_t quantity = kind == kRead ? 1 : static_cast<uint8_t>(value % 8 + 1);
      frame = {address, 0x03, 0x00, reg, 0x00, quantity};
      answer = {address, 0x03, static_cast<uint8_t>(2 * quantity)};
      for (uint8_t i = 0; i < 2 * quantity; ++i) answer.push_back(input.Byte());
      break;
    }
    case kWrite:
      frame = {address, 0x10, 0x00, reg, 0x00, 0x01, 0x02, value, input.Byte()};
      answer.assign(frame.begin(), frame.begin() + 6);
      break;
    case kBootBlock: {
      const auto data = input.Take(value % 17);
      frame = {'M', 0x65, static_cast<uint8_t>(data.size() + 1), reg};
      frame.insert(frame.end(), data.begin(), data.end());
      frame.push_back(input.Byte());  // its sum, right or not
      answer = {kBootAck};
      break;
    }
  }
  if (kind != kBootBlock) {
    AppendCrc(frame);
    if (answer_kind == kRefusal) answer = {address, static_cast<uint8_t>(frame[1] | 0x80), value};
    AppendCrc(answer);
  } else if (answer_kind == kRefusal) {
    answer = {'?'};
  }
  if (answer_kind == kSilence) answer.clear();
  if (answer_kind == kAnswerTwice) answer.insert(answer.end(), answer.begin(), answer.end());
  return exchange;
}

Bytes MakeEcho(EchoKind kind, const Bytes& frame, FuzzInput& input) {
  Bytes echo;
  if (kind == kWholeEcho || kind == kDamagedEcho) echo = frame;
  if (kind == kShortEcho) echo.assign(frame.begin(), frame.begin() + input.Byte() % frame.size());
  if (kind == kDamagedEcho) echo[input.Byte() % echo.size()] ^= static_cast<uint8_t>(input.Byte() | 1);
  return echo;
}

bool BeginsWith(const Bytes& bytes, const Bytes& start) {
  return bytes.size() >= start.size() && std::equal(start.begin(), start.end(), bytes.begin());
}

// One connection's filter and what it has said so far.
class FilterWatch {
 public:
  void NewConnection() {
    filter_.Reset();
    echoed_ = false;
  }

  void Run(const Exchange& exchange, const Bytes& echo, const Bytes& stale, const std::vector<size_t>& cuts,
           size_t time_up_at) {
    Bytes line = stale;
    line.insert(line.end(), echo.begin(), echo.end());
    line.insert(line.end(), exchange.answer.begin(), exchange.answer.end());

    filter_.Expect(exchange.frame);
    Bytes passed;
    Bytes set_aside;
    size_t from = 0;
    // The time runs out between receives: before the first chunk from
    // time_up_at on, or after the last.
    size_t released_at = line.size();
    bool timed_out = false;
    for (size_t cut_index = 0; cut_index <= cuts.size(); ++cut_index) {
      const size_t to = cut_index < cuts.size() ? cuts[cut_index] : line.size();
      if (!timed_out && from >= time_up_at) {
        const Bytes released = filter_.Release();
        passed.insert(passed.end(), released.begin(), released.end());
        timed_out = true;
        released_at = from;
      }
      const Bytes chunk(line.begin() + static_cast<ptrdiff_t>(from), line.begin() + static_cast<ptrdiff_t>(to));
      from = to;
      if (chunk.empty()) continue;
      const EchoFilter::Split split = filter_.Take(chunk);
      if (!echoed_ && split.echo.empty()) KVX_FUZZ_CHECK(split.rest == chunk);
      if (split.recalled > 0) {
        // Only before the line echoed, and only the echo's start, passed last.
        KVX_FUZZ_CHECK(!echoed_);
        KVX_FUZZ_CHECK(!split.echo.empty());
        KVX_FUZZ_CHECK(split.recalled <= passed.size());
        KVX_FUZZ_CHECK(
            std::equal(passed.end() - static_cast<ptrdiff_t>(split.recalled), passed.end(), exchange.frame.begin()));
        passed.resize(passed.size() - split.recalled);
      }
      if (!split.echo.empty()) {
        KVX_FUZZ_CHECK(set_aside.empty());
        KVX_FUZZ_CHECK(split.echo == exchange.frame);
        set_aside = split.echo;
        echoed_ = true;
      }
      passed.insert(passed.end(), split.rest.begin(), split.rest.end());
    }
    // The answer time runs out at the end at the latest.
    const Bytes released = filter_.Release();
    passed.insert(passed.end(), released.begin(), released.end());

    if (set_aside.empty()) {
      KVX_FUZZ_CHECK(passed == line);
    } else {
      // Only the frame, given back first and whole.
      KVX_FUZZ_CHECK(BeginsWith(line, exchange.frame));
      KVX_FUZZ_CHECK(Bytes(line.begin() + static_cast<ptrdiff_t>(exchange.frame.size()), line.end()) == passed);
    }
    // Where the stream was built of the echo and the answer, no answer byte
    // went aside, and a whole echo ahead of the time running out is found.
    const bool whole_echo_first = stale.empty() && echo == exchange.frame;
    if (!whole_echo_first && !BeginsWith(line, exchange.frame)) KVX_FUZZ_CHECK(set_aside.empty());
    if (!whole_echo_first || released_at < echo.size()) return;
    KVX_FUZZ_CHECK(!set_aside.empty());
    KVX_FUZZ_CHECK(passed == exchange.answer);
  }

 private:
  EchoFilter filter_;
  bool echoed_ = false;
};

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  FilterWatch watch;
  while (!input.empty()) {
    const uint8_t step = input.Byte();
    const uint8_t cuts_byte = input.Byte();
    if ((cuts_byte & 8) != 0) watch.NewConnection();
    const auto answer_kind = static_cast<AnswerKind>(step >> 4 & 3);
    const Exchange exchange = MakeExchange(static_cast<RequestKind>(step & 3), answer_kind, input);
    const Bytes echo = MakeEcho(static_cast<EchoKind>(step >> 2 & 3), exchange.frame, input);
    const Bytes stale = (step & 0x40) != 0 ? Exact(input.Take(input.Byte() % 8)) : Bytes{};
    const size_t line_size = stale.size() + echo.size() + exchange.answer.size();
    std::vector<size_t> cuts;
    cuts.reserve(cuts_byte & 7);
    for (int i = 0; i < (cuts_byte & 7); ++i) cuts.push_back(input.Byte() % (line_size + 1));
    std::sort(cuts.begin(), cuts.end());
    const size_t time_up_at = (step & 0x80) != 0 ? input.Byte() % (line_size + 1) : line_size;
    watch.Run(exchange, echo, stale, cuts, time_up_at);
  }
  return 0;
}
