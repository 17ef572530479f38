#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvx {

// The receive buffer counts in 8 bits: a longer one is dropped whole.
inline constexpr size_t kMaxReceiveBuffer = 255;

// What the bytes received hold for one unit, by the one rule that the
// receiver and whatever else cuts the line's bytes into answers share.
//
// A frame starts at the unit's address byte and takes the length that
// ExpectedResponseLength gives; it is judged by its CRC once all of it is
// there. A start whose CRC fails was noise or a damaged frame, and the
// search goes on at the next address byte after it, inside it too: a stray
// byte that looks like the address swallows the start of the answer behind
// it. A failed start is a damaged frame unless the answer found, or a start
// awaiting bytes, begins inside it: then it was noise. Starts that fail
// inside it are part of it.
struct ResponseSearch {
  enum class Outcome {
    kAnswer,    // a whole answer with a good CRC: start, length bytes
    kAwaiting,  // the start at start needs more bytes before it is judged
    kNone,      // no start is left: nothing here can become an answer
  };
  Outcome outcome = Outcome::kNone;
  size_t start = 0;
  size_t length = 0;  // kAnswer: from the address byte to the CRC
  // Damaged frames passed over, each told once over a run of searches that
  // resume where the one before left off.
  size_t frames_failing_crc = 0;
  // kAwaiting: where the search of these bytes and more goes on, so that no
  // start is judged twice and none is told as damaged twice: the first
  // failed start not yet known to be a frame of its own, else start.
  size_t resume_at = 0;
};

// held: the receive buffer from its first byte, at most kMaxReceiveBuffer
// bytes; a frame that could not end within that reach is judged on what is
// held, as soon as four bytes follow its address. from: where the search
// begins. No byte beyond held is read.
ResponseSearch FindResponse(std::span<const uint8_t> held, uint8_t unit_address, size_t from = 0);

}  // namespace kvx
