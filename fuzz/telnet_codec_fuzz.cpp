// The Telnet side of an RFC 2217 port as the network may send it: data with
// 0xFF doubled, option negotiation, other commands and subnegotiations, in
// any split, and at the end perhaps a subnegotiation that never ends.
//
// Input: a flags byte, then steps. Flags: bit 0 sends the opening first (the
// options we asked for are on), bit 1 takes the rest of the input as raw
// bytes from the network instead of steps. A step byte: the low 3 bits pick
// the step, the high 5 bits are its argument.
//
// Checked: the data passed on, re-encoded, is the data sent, encoded, in
// whatever chunks the stream arrives; the replies are the same in any split,
// each one a whole negotiation command; a command repeated at once is not
// answered again (no negotiation loop). Raw bytes: any split gives the same.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/telnet_codec.h"

namespace kvx::fuzz {
namespace {

using Codec = TelnetCodec;

enum StepKind : uint8_t {
  kData0,
  kData1,         // arg bytes of data
  kNegotiation,   // WILL/WONT/DO/DONT (arg % 4) and an option byte; arg bit 2 repeats it
  kSubnegotiate,  // an option byte and arg bytes, each 0xFF doubled, then IAC SE
  kCommand,       // IAC and a command without option (a byte below SB)
  kCut,           // the stream is cut here, arg more cuts arg bytes apart
  kEscapedIac,    // arg + 1 data bytes 0xFF
  kEndlessSub,    // IAC SB and every byte that is left, none of it IAC SE
};

// A token is a run of stream bytes that the codec sees; its data is what
// it must pass on, its reply whether it may be answered.
struct Token {
  Bytes wire;
  Bytes data;
  bool repeat = false;  // the command before, again: no reply
};

struct Stream {
  std::vector<Token> tokens;
  std::vector<size_t> cuts;  // offsets into the whole stream
  size_t size = 0;

  void Add(Token token) {
    size += token.wire.size();
    tokens.push_back(std::move(token));
  }
};

Stream Parse(FuzzInput& input) {
  Stream stream;
  while (!input.empty()) {
    const uint8_t step = input.Byte();
    const uint8_t arg = step >> 3;
    switch (static_cast<StepKind>(step & 7)) {
      case kData0:
      case kData1: {
        const Bytes data = Exact(input.Take(arg));
        stream.Add({Codec::Encode(data), data});
        break;
      }
      case kNegotiation: {
        static constexpr uint8_t kCommands[] = {Codec::kWill, Codec::kWont, Codec::kDo, Codec::kDont};
        const Bytes wire{Codec::kIac, kCommands[arg % 4], input.Byte()};
        stream.Add({wire, {}});
        if ((arg & 4) != 0) stream.Add({wire, {}, true});
        break;
      }
      case kSubnegotiate: {
        Bytes wire{Codec::kIac, Codec::kSb};
        Bytes option_and_body{input.Byte()};
        const auto body_bytes = input.Take(arg);
        option_and_body.insert(option_and_body.end(), body_bytes.begin(), body_bytes.end());
        const Bytes body = Codec::Encode(option_and_body);
        wire.insert(wire.end(), body.begin(), body.end());
        wire.insert(wire.end(), {Codec::kIac, Codec::kSe});
        stream.Add({wire, {}});
        break;
      }
      case kCommand:
        stream.Add({{Codec::kIac, static_cast<uint8_t>(input.Byte() % Codec::kSb)}, {}});
        break;
      case kCut:
        for (size_t cut = 0; cut <= arg % 4; ++cut) stream.cuts.push_back(stream.size + cut * arg);
        break;
      case kEscapedIac: {
        const Bytes data(arg + 1u, Codec::kIac);
        stream.Add({Codec::Encode(data), data});
        break;
      }
      case kEndlessSub: {
        // Doubling keeps IAC SE out: the subnegotiation runs to the end.
        Bytes wire{Codec::kIac, Codec::kSb};
        const Bytes body = Codec::Encode(input.Rest());
        wire.insert(wire.end(), body.begin(), body.end());
        stream.Add({wire, {}});
        break;
      }
    }
  }
  return stream;
}

struct Result {
  Bytes data;
  Bytes replies;
};

// Fed in the given pieces; each piece is one receive.
template <typename Pieces>
Result Decode(bool opened, const Pieces& pieces) {
  Codec codec;
  if (opened) codec.Opening();
  Result result;
  for (const Bytes& piece : pieces) {
    const Codec::Decoded decoded = codec.Decode(piece);
    KVX_FUZZ_CHECK(decoded.data.size() <= piece.size());
    result.data.insert(result.data.end(), decoded.data.begin(), decoded.data.end());
    result.replies.insert(result.replies.end(), decoded.replies.begin(), decoded.replies.end());
  }
  return result;
}

std::vector<Bytes> Cut(const Bytes& whole, std::vector<size_t> cuts) {
  std::vector<Bytes> pieces;
  size_t from = 0;
  std::sort(cuts.begin(), cuts.end());
  for (const size_t cut : cuts) {
    if (cut <= from || cut >= whole.size()) continue;
    pieces.emplace_back(whole.begin() + static_cast<ptrdiff_t>(from), whole.begin() + static_cast<ptrdiff_t>(cut));
    from = cut;
  }
  pieces.emplace_back(whole.begin() + static_cast<ptrdiff_t>(from), whole.end());
  return pieces;
}

void CheckReplies(const Bytes& replies) {
  KVX_FUZZ_CHECK(replies.size() % 3 == 0);
  for (size_t i = 0; i + 2 < replies.size(); i += 3) {
    KVX_FUZZ_CHECK(replies[i] == Codec::kIac);
    KVX_FUZZ_CHECK(replies[i + 1] >= Codec::kWill && replies[i + 1] <= Codec::kDont);
  }
}

void CheckSteps(bool opened, FuzzInput& input) {
  const Stream stream = Parse(input);
  Bytes whole;
  Bytes data;
  std::vector<Bytes> by_token;
  for (const Token& token : stream.tokens) {
    whole.insert(whole.end(), token.wire.begin(), token.wire.end());
    data.insert(data.end(), token.data.begin(), token.data.end());
    by_token.push_back(token.wire);
  }

  // Token by token: a repeated command gets no second reply.
  Codec codec;
  if (opened) codec.Opening();
  Result tokenwise;
  for (const Token& token : stream.tokens) {
    const Codec::Decoded decoded = codec.Decode(token.wire);
    KVX_FUZZ_CHECK(decoded.data == token.data);
    if (token.repeat) KVX_FUZZ_CHECK(decoded.replies.empty());
    tokenwise.replies.insert(tokenwise.replies.end(), decoded.replies.begin(), decoded.replies.end());
  }
  CheckReplies(tokenwise.replies);

  const Result cut = Decode(opened, Cut(whole, stream.cuts));
  KVX_FUZZ_CHECK(Codec::Encode(cut.data) == Codec::Encode(data));
  KVX_FUZZ_CHECK(cut.data == data);
  KVX_FUZZ_CHECK(cut.replies == tokenwise.replies);

  // Byte by byte, the finest split of all.
  std::vector<Bytes> bytes;
  for (const uint8_t byte : whole) bytes.push_back({byte});
  const Result single = Decode(opened, bytes);
  KVX_FUZZ_CHECK(single.data == data);
  KVX_FUZZ_CHECK(single.replies == tokenwise.replies);
}

void CheckRaw(bool opened, FuzzInput& input) {
  // The first bytes say where to cut, the rest is the stream.
  const size_t cut_count = input.Byte() % 8;
  std::vector<size_t> cuts;
  for (size_t i = 0; i < cut_count; ++i) cuts.push_back(input.Word());
  const Bytes whole = Exact(input.Rest());
  const Result at_once = Decode(opened, std::vector<Bytes>{whole});
  CheckReplies(at_once.replies);
  KVX_FUZZ_CHECK(at_once.replies.size() <= whole.size());
  const Result cut = Decode(opened, Cut(whole, cuts));
  KVX_FUZZ_CHECK(cut.data == at_once.data);
  KVX_FUZZ_CHECK(cut.replies == at_once.replies);
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  const bool opened = (flags & 1) != 0;
  if ((flags & 2) != 0) {
    CheckRaw(opened, input);
  } else {
    CheckSteps(opened, input);
  }
  return 0;
}
