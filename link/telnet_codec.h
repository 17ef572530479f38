#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "link/bytes.h"

namespace kvx {

// The Telnet side of a serial port reached over the network by RFC 2217
// (ser2net's "telnet(rfc2217)"): the negotiation that sets the remote port
// to 115200 8N1, 0xFF doubled in data sent, and Telnet commands taken out of
// data received, also when a command is split across chunks.
class TelnetCodec {
 public:
  static constexpr uint8_t kIac = 255;
  static constexpr uint8_t kDont = 254;
  static constexpr uint8_t kDo = 253;
  static constexpr uint8_t kWont = 252;
  static constexpr uint8_t kWill = 251;
  static constexpr uint8_t kSb = 250;
  static constexpr uint8_t kSe = 240;
  static constexpr uint8_t kBinary = 0;
  static constexpr uint8_t kSuppressGoAhead = 3;
  static constexpr uint8_t kComPort = 44;
  // COM-PORT-OPTION client commands.
  static constexpr uint8_t kSetBaudRate = 1;
  static constexpr uint8_t kSetDataSize = 2;
  static constexpr uint8_t kSetParity = 3;
  static constexpr uint8_t kSetStopSize = 4;
  static constexpr uint8_t kParityNone = 1;
  static constexpr uint8_t kStopSize1 = 1;

  // What goes out first: BINARY both ways, COM-PORT-OPTION, and the line
  // settings 115200 8N1.
  Bytes Opening();
  // Data for the line, 0xFF doubled.
  static Bytes Encode(std::span<const uint8_t> data);

  struct Decoded {
    Bytes data;     // the line's bytes
    Bytes replies;  // answers to the peer's negotiation, to be sent back
  };
  // Takes the next chunk as received; a command cut at its end is completed
  // by the next chunk.
  Decoded Decode(std::span<const uint8_t> chunk);

 private:
  enum class State : uint8_t { kData, kIac, kOption, kSub, kSubIac };

  void Negotiate(uint8_t command, uint8_t option, Bytes& replies);
  static bool Wanted(uint8_t option);

  State state_ = State::kData;
  uint8_t command_ = 0;
  // Per option: enabled on our side (we WILL) and on theirs (they WILL), so
  // that a request already agreed is not answered again (no endless loop).
  std::array<bool, 256> ours_{};
  std::array<bool, 256> theirs_{};
  // Refusals sent, each once.
  std::array<bool, 256> refused_ours_{};
  std::array<bool, 256> refused_theirs_{};
};

}  // namespace kvx
