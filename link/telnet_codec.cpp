/*
 * Speaks Telnet for a serial line reached over the network. Opening marks its options as on before
 * the server has answered and sends the line settings along with them. Encode doubles 0xFF in
 * outgoing data. Decode runs incoming bytes through a state machine that parts line data from
 * commands and hands option requests to Negotiate, whose replies the caller has to send. Parser
 * state and option tables last between calls, so chunks must reach the same object in order of
 * arrival.
 */
#include "link/telnet_codec.h"

#include "link/line_speed.h"

namespace kvx {
namespace {

void AppendCommand(Bytes& out, uint8_t command, uint8_t option) {
  out.insert(out.end(), {TelnetCodec::kIac, command, option});
}

// IAC SB COM-PORT-OPTION command value... IAC SE, 0xFF in the value doubled.
void AppendComPortCommand(Bytes& out, uint8_t command, std::span<const uint8_t> value) {
  out.insert(out.end(), {TelnetCodec::kIac, TelnetCodec::kSb, TelnetCodec::kComPort, command});
  const Bytes escaped = TelnetCodec::Encode(value);
  out.insert(out.end(), escaped.begin(), escaped.end());
  out.insert(out.end(), {TelnetCodec::kIac, TelnetCodec::kSe});
}

}  // namespace

Bytes TelnetCodec::Opening() {
  Bytes out;
  AppendCommand(out, kWill, kBinary);
  AppendCommand(out, kDo, kBinary);
  AppendCommand(out, kWill, kComPort);
  // Marked as on while still being asked for, so that the server's DO or WILL in agreement finds
  // them on and Negotiate adds no reply.
  ours_[kBinary] = true;
  theirs_[kBinary] = true;
  ours_[kComPort] = true;
  const auto baud = static_cast<uint32_t>(kBaudRate);
  // High byte first: 115200 is 0x0001C200 and goes out as 00 01 C2 00.
  const uint8_t baud_bytes[] = {static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                                static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)};
  AppendComPortCommand(out, kSetBaudRate, baud_bytes);
  const uint8_t data_size[] = {8};
  AppendComPortCommand(out, kSetDataSize, data_size);
  const uint8_t parity[] = {kParityNone};
  AppendComPortCommand(out, kSetParity, parity);
  const uint8_t stop_size[] = {kStopSize1};
  AppendComPortCommand(out, kSetStopSize, stop_size);
  return out;
}

Bytes TelnetCodec::Encode(std::span<const uint8_t> data) {
  Bytes out;
  out.reserve(data.size());
  for (const uint8_t byte : data) {
    out.push_back(byte);
    if (byte == kIac) out.push_back(kIac);
  }
  return out;
}

TelnetCodec::Decoded TelnetCodec::Decode(std::span<const uint8_t> chunk) {
  Decoded out;
  out.data.reserve(chunk.size());
  for (const uint8_t byte : chunk) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          // Held back until the next byte tells a doubled 0xFF from a command, even if that byte
          // comes with the next chunk.
          state_ = State::kIac;
        } else {
          out.data.push_back(byte);
        }
        break;
      case State::kIac:
        if (byte == kIac) {
          out.data.push_back(kIac);
          state_ = State::kData;
        } else if (byte == kSb) {
          state_ = State::kSub;
        } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
          command_ = byte;
          state_ = State::kOption;
        } else {
          // NOP, GA, BRK and the like carry nothing for the line.
          state_ = State::kData;
        }
        break;
      case State::kOption:
        Negotiate(command_, byte, out.replies);
        state_ = State::kData;
        break;
      case State::kSub:
        // The server's COM-PORT answers and line state notices: nothing the
        // tool acts on.
        if (byte == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // Only IAC SE ends the block. In FF FF F0 the second FF leads back to kSub, so the F0
        // counts as content.
        state_ = byte == kSe ? State::kData : State::kSub;
        break;
    }
  }
  return out;
}

bool TelnetCodec::Wanted(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

void TelnetCodec::Negotiate(uint8_t command, uint8_t option, Bytes& replies) {
  switch (command) {
    case kDo:
      if (Wanted(option)) {
        if (!ours_[option]) AppendCommand(replies, kWill, option);
        ours_[option] = true;
      } else if (!refused_ours_[option]) {
        refused_ours_[option] = true;
        AppendCommand(replies, kWont, option);
      }
      break;
    case kDont:
      // Only an option that is on gets an answer: a repeated DONT finds it off and adds no reply.
      if (ours_[option]) AppendCommand(replies, kWont, option);
      ours_[option] = false;
      break;
    case kWill:
      // COM-PORT is ours to ask for; the server's side of it needs no DO.
      if (Wanted(option) && option != kComPort) {
        if (!theirs_[option]) AppendCommand(replies, kDo, option);
        theirs_[option] = true;
      } else if (!refused_theirs_[option]) {
        refused_theirs_[option] = true;
        AppendCommand(replies, kDont, option);
      }
      break;
    case kWont:
      if (theirs_[option]) AppendCommand(replies, kDont, option);
      theirs_[option] = false;
      break;
    default:
      break;
  }
}

}  // namespace kvx
