#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// Many two-wire RS-485 adapters hear their own transmission: every frame
// written comes back before the unit's answer. Fed the frame just written
// and then each received chunk, this tells the line's echo from the rest.
// Bytes that so far only begin like the frame are held until a byte shows
// either way, so an answer that starts like its request (a write's does, for
// six bytes) is never taken for an echo.
class EchoFilter {
 public:
  struct Split {
    Bytes echo;  // the whole frame, once its last byte came back
    Bytes rest;  // ordinary bytes, held ones that turned out not to be echo first
  };

  // A frame was written: what comes next may be its echo. Drops whatever
  // was held for the frame before.
  void Expect(std::span<const uint8_t> frame);
  Split Take(std::span<const uint8_t> chunk);
  // Stops expecting the echo and hands back what was held for it, as
  // ordinary bytes: an answer that is a prefix of its request is still one.
  Bytes Release();
  // Forgets the frame and what was held: a new line or connection.
  void Reset();

  bool Holding() const { return expecting_ && matched_ > 0; }

 private:
  Bytes frame_;
  size_t matched_ = 0;
  bool expecting_ = false;
};

}  // namespace kvx
