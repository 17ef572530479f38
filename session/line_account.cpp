#include "session/line_account.h"

#include "link/crc16.h"
#include "link/expected_response_length.h"

namespace kvx {

void LineAccount::Add(const LineAccount& part) {
  written += part.written;
  answered += part.answered;
  late += part.late;
  if (part.refused) refused = part.refused;
  if (part.took) took = part.took;
  timed_out += part.timed_out;
  silent += part.silent;
  echo_only += part.echo_only;
  cut_short += part.cut_short;
  if (part.cut_short > 0) held = part.held;
  echoes += part.echoes;
  bytes += part.bytes;
  bad_crc += part.bad_crc;
  other_address += part.other_address;
  if (part.other_address > 0) other_address_seen = part.other_address_seen;
  other_function += part.other_function;
  mismatch += part.mismatch;
  set_aside += part.set_aside;
}

// The answer itself says most, however late; then a whole frame from the
// unit asked; then one from another unit;
// then what was that unit's, damaged on the way; noise that made no frame
// at all comes after an answer cut short, which at least began as one.
SilenceCause CauseOf(const LineAccount& account) {
  if (account.late > 0) return SilenceCause::kLate;
  if (account.mismatch > 0 || account.other_function > 0) return SilenceCause::kMismatch;
  if (account.other_address > 0) return SilenceCause::kOtherAddress;
  if (account.bad_crc > 0) return SilenceCause::kGarbled;
  if (account.cut_short > 0) return SilenceCause::kCutShort;
  if (account.bytes > 0) return SilenceCause::kGarbled;
  if (account.echoes > 0) return SilenceCause::kEchoOnly;
  return SilenceCause::kSilent;
}

const char* CauseCode(SilenceCause cause) {
  switch (cause) {
    case SilenceCause::kSilent:
      return "silent";
    case SilenceCause::kGarbled:
      return "garbled";
    case SilenceCause::kOtherAddress:
      return "other_address";
    case SilenceCause::kEchoOnly:
      return "echo_only";
    case SilenceCause::kCutShort:
      return "cut_short";
    case SilenceCause::kMismatch:
      return "mismatch";
    case SilenceCause::kLate:
      return "late";
  }
  return "silent";
}

std::vector<HeardFrame> FramesIn(std::span<const uint8_t> bytes) {
  std::vector<HeardFrame> frames;
  size_t at = 0;
  while (at + 1 < bytes.size()) {
    const std::span<const uint8_t> rest = bytes.subspan(at);
    const std::optional<size_t> length = ExpectedResponseLength(rest);
    if (length && *length <= rest.size() && EndsWithItsCrc(rest.first(*length))) {
      at += *length;
      frames.push_back({rest[0], rest[1], at});
    } else {
      ++at;
    }
  }
  return frames;
}

}  // namespace kvx
