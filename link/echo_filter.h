#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// Many two-wire RS-485 adapters hear their own transmission: every frame
// written comes back before the unit's answer. Fed the frame just written
// and then each received chunk, this tells the line's echo from the rest.
//
// Every answer begins like its request, so holding bytes that only begin
// like the frame would merge an answer's pieces. Until the line has echoed
// once, nothing is held: each chunk passes at once, and a frame that comes
// back whole across chunks is recognised after the fact (recalled says how
// many bytes already passed were its start). From the first echo on, bytes
// that so far only begin like the frame are held until a byte shows either
// way, so an answer that starts like its request (a write's does, for six
// bytes) is never taken for an echo.
class EchoFilter {
 public:
  struct Split {
    Bytes echo;  // the whole frame, once its last byte came back
    Bytes rest;  // ordinary bytes, held ones that turned out not to be echo first
    // With echo, before the line had echoed: how many bytes of earlier
    // chunks, passed as ordinary, were the echo's start (the newest passed).
    size_t recalled = 0;
  };

  // A frame was written: what comes next may be its echo. Drops whatever
  // was held for the frame before.
  void Expect(std::span<const uint8_t> frame);
  Split Take(std::span<const uint8_t> chunk);
  // Stops expecting the echo and hands back what was held for it, as
  // ordinary bytes: an answer that is a prefix of its request is still one.
  Bytes Release();
  // Forgets the frame, what was held and that the line echoes: a new line
  // or connection.
  void Reset();

  bool Holding() const { return expecting_ && echoes_ && matched_ > 0; }

 private:
  Bytes frame_;
  size_t matched_ = 0;
  bool expecting_ = false;
  bool echoes_ = false;  // the line gave back a frame since the last Reset
};

}  // namespace kvx
