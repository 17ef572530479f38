#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "registers/bus_address.h"

namespace kvx {

// Why a request went without its answer, as the line showed it.
enum class SilenceCause {
  kSilent,        // nothing came back at all
  kGarbled,       // bytes came back, but failed their CRC or made no frame
  kOtherAddress,  // a whole frame, its CRC right, from another address
  kEchoOnly,      // the adapter's echo of the request, and nothing after it
  kCutShort,      // part of an answer when the time ran out, never the rest
  kMismatch,      // a whole frame from the unit asked that does not answer the request
  kLate,          // the answer came, after the answer time had run out
};

// What the line did while a request waited for its answer, as Qt's reply
// keeps its intermediate errors: each attempt written, how it ended, and
// every frame and byte that came meanwhile. Made of parts, one an event:
// the reply's account is the sum of its parts, and the line's statistics
// the sum of every part.
struct LineAccount {
  using Duration = std::chrono::microseconds;

  uint32_t written = 0;                           // attempts that went out
  uint32_t answered = 0;                          // answers taken in their time, refusals included
  uint32_t late = 0;                              // answers taken after their time had run out
  std::optional<uint8_t> refused = std::nullopt;  // the exception code of a refusal taken
  std::optional<Duration> took = std::nullopt;    // from the last attempt written to the answer taken
  uint32_t timed_out = 0;                         // attempts whose answer time ran out; of those:
  uint32_t silent = 0;                            // ... with nothing received at all
  uint32_t echo_only = 0;                         // ... with the adapter's echo alone
  uint32_t cut_short = 0;                         // ... with part of a frame held
  uint32_t held = 0;                              // the bytes of that part, the last time
  uint32_t echoes = 0;                            // the adapter's echoes set aside
  uint64_t bytes = 0;                             // received, the echo taken off
  uint32_t bad_crc = 0;                           // frames from the unit asked that failed their CRC
  uint32_t other_address = 0;                     // frames with a right CRC from another address
  uint8_t other_address_seen = 0;                 // ... the last of them
  uint32_t other_function = 0;                    // from the unit asked, right CRC, another function
  uint32_t mismatch = 0;   // ... its function, yet no answer to it (a byte count, another write's echo)
  uint64_t set_aside = 0;  // bytes heard before the connection's first request

  void Add(const LineAccount& part);
};

// The cause an unanswered request's account shows: an answer that came
// late, else what came back that was most nearly an answer.
SilenceCause CauseOf(const LineAccount& account);

// The stable name of a cause, as kvxctl's JSON gives it: "silent",
// "garbled", "other_address", "echo_only", "cut_short", "mismatch", "late".
const char* CauseCode(SilenceCause cause);

// A frame found whole, its CRC right, in bytes heard.
struct HeardFrame {
  uint8_t address;
  uint8_t function_code;
  size_t end;  // how many of the bytes go up to its last
};

// Every frame that a unit could have sent, found in bytes as they came:
// from the first byte on, a frame is taken where its function code and byte
// count say it ends and its CRC is right; elsewhere the search goes on at
// the next byte. Whatever the address.
std::vector<HeardFrame> FramesIn(std::span<const uint8_t> bytes);

}  // namespace kvx
