// How the line's traffic is cut into a capture's packets: each answer a
// packet of its own, whatever pieces it came in and whatever came before it.
#include "link/capture_cutter.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvx {
namespace {

const Bytes kRequest{0x01, 0x03, 0x00, 0x01, 0x00, 0x01, 0xD5, 0xCA};
const Bytes kAnswer{0x01, 0x03, 0x02, 0x00, 0x7B, 0xF8, 0x67};

CapturedFrame Sent(const Bytes& bytes, FrameProtocol protocol = FrameProtocol::kModbus) {
  return {CaptureDirection::kSent, protocol, bytes};
}

CapturedFrame Came(const Bytes& bytes, FrameProtocol protocol = FrameProtocol::kModbus) {
  return {CaptureDirection::kReceived, protocol, bytes};
}

// Everything the cutter gave, in order.
class CaptureCutterTest : public testing::Test {
 protected:
  CaptureCutter cutter;
  std::vector<CapturedFrame> packets;

  void Keep(const std::vector<CapturedFrame>& more) { packets.insert(packets.end(), more.begin(), more.end()); }
};

TEST_F(CaptureCutterTest, AnAnswerInPiecesIsOnePacketWithTheNoiseBeforeItAPacketOfItsOwn) {
  Keep(cutter.Sent(kRequest, FrameProtocol::kModbus));
  Keep(cutter.Received(Bytes{0x00, 0xFF, 0x01, 0x03}));
  Keep(cutter.Received(Bytes{0x02, 0x00, 0x7B, 0xF8, 0x67}));
  EXPECT_EQ(packets, std::vector<CapturedFrame>{Sent(kRequest)});  // the answer is not found whole yet
  Keep(cutter.Answer(kAnswer));
  EXPECT_EQ(packets, (std::vector<CapturedFrame>{Sent(kRequest), Came({0x00, 0xFF}), Came(kAnswer)}));
}

// A frame with a bad CRC never makes an answer: it is told before the next
// request, as it came.
TEST_F(CaptureCutterTest, WhatMadeNoAnswerIsAPacketBeforeTheNextFrameOrAtTheEnd) {
  const Bytes damaged{0x01, 0x03, 0x02, 0x00, 0x7B, 0xF8, 0x00};
  Keep(cutter.Sent(kRequest, FrameProtocol::kModbus));
  Keep(cutter.Received(damaged));
  Keep(cutter.Sent(kRequest, FrameProtocol::kModbus));
  Keep(cutter.Received(Bytes{0x01, 0x03}));
  Keep(cutter.Flush());
  EXPECT_EQ(packets, (std::vector<CapturedFrame>{Sent(kRequest), Came(damaged), Sent(kRequest), Came({0x01, 0x03})}));
  EXPECT_TRUE(cutter.Flush().empty());
}

// The bootloader's replies are short and unframed: each receive is one.
TEST_F(CaptureCutterTest, EachReceiveAfterABootloaderBlockIsAPacket) {
  const Bytes block{0x02, 0x00, 0x10, 0xAA};
  Keep(cutter.Sent(block, FrameProtocol::kBootloader));
  Keep(cutter.Received(Bytes{'!'}));
  Keep(cutter.Answer(kAnswer));  // a stray Modbus frame is no second packet
  Keep(cutter.Received(Bytes{'!', '!'}));
  EXPECT_EQ(packets, (std::vector<CapturedFrame>{Sent(block, FrameProtocol::kBootloader),
                                                 Came({'!'}, FrameProtocol::kBootloader),
                                                 Came({'!', '!'}, FrameProtocol::kBootloader)}));
}

TEST_F(CaptureCutterTest, NoiseWithoutEndIsToldOnceItOutgrowsWhatIsHeld) {
  Keep(cutter.Sent(kRequest, FrameProtocol::kModbus));
  const Bytes noise(CaptureCutter::kMaxHeld + 1, 0x55);
  Keep(cutter.Received(noise));
  EXPECT_EQ(packets, (std::vector<CapturedFrame>{Sent(kRequest), Came(noise)}));
}

}  // namespace
}  // namespace kvx
