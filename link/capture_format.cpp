/*
 * Builds the headers and packet records of two capture formats as byte strings and recognises the
 * start of an existing file. Each pcapng builder fills a body and hands it to Block, which frames
 * it. No state is kept, so the caller sees to the order: a file or section header first, then for
 * pcapng the interface, then the packets that name it.
 */
#include "link/capture_format.h"

#include <algorithm>
#include <cstddef>

namespace kvx {
namespace {

constexpr uint32_t kPcapMagicMicroseconds = 0xA1B2C3D4;
constexpr size_t kPcapFileHeaderLength = 24;
constexpr uint32_t kPcapngSectionType = 0x0A0D0D0A;
constexpr uint32_t kPcapngByteOrderMagic = 0x1A2B3C4D;
constexpr uint32_t kPcapngInterfaceType = 1;
constexpr uint32_t kPcapngEnhancedPacketType = 6;
constexpr uint16_t kOptionEnd = 0;
constexpr uint16_t kOptionComment = 1;
constexpr uint16_t kSectionOptionApplication = 4;
constexpr uint16_t kInterfaceOptionName = 2;
constexpr uint16_t kPacketOptionFlags = 2;
constexpr uint32_t kFlagsInbound = 1;
constexpr uint32_t kFlagsOutbound = 2;

void Put16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// Needs at least four bytes; the callers check the size first.
uint32_t Get32(std::span<const uint8_t> bytes) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return value;
}

// Counts from the start of out, so out must begin on a 32-bit boundary of its block; a body does,
// after 8 leading bytes.
void PadTo32Bits(Bytes& out) {
  while (out.size() % 4 != 0) out.push_back(0);
}

std::span<const uint8_t> Captured(std::span<const uint8_t> frame) {
  return frame.first(std::min<size_t>(frame.size(), kCaptureSnapLength));
}

// The length field holds the size without padding: a 5-byte text becomes 4 bytes of code and
// length, the text and 3 zeros. The limit 0xFFFC is a multiple of four, so a cut value needs no
// padding.
void PutOption(Bytes& out, uint16_t code, std::span<const uint8_t> value) {
  // An option longer than its 16-bit length field can say is cut.
  const size_t length = std::min<size_t>(value.size(), 0xFFFC);
  Put16(out, code);
  Put16(out, static_cast<uint16_t>(length));
  out.insert(out.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
  PadTo32Bits(out);
}

void PutTextOption(Bytes& out, uint16_t code, std::string_view text) {
  if (!text.empty()) PutOption(out, code, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A block: its type, its total length before and after the body.
Bytes Block(uint32_t type, const Bytes& body) {
  // 12 is the type and the two copies of the length, 4 bytes each; a body of 8 gives 20.
  const auto length = static_cast<uint32_t>(body.size() + 12);
  Bytes block;
  block.reserve(length);
  Put32(block, type);
  Put32(block, length);
  block.insert(block.end(), body.begin(), body.end());
  Put32(block, length);
  return block;
}

}  // namespace

Bytes PcapFileHeader(uint32_t link_type) {
  Bytes header;
  Put32(header, kPcapMagicMicroseconds);
  Put16(header, 2);  // version 2.4
  Put16(header, 4);
  Put32(header, 0);  // times are UTC
  Put32(header, 0);  // accuracy: unknown
  Put32(header, kCaptureSnapLength);
  Put32(header, link_type);
  return header;
}

bool IsPcapFileOf(std::span<const uint8_t> start, uint32_t link_type) {
  // The size test guards both reads; the link type is the header's last field, at byte 20.
  return start.size() >= kPcapFileHeaderLength && Get32(start) == kPcapMagicMicroseconds &&
         Get32(start.subspan(20)) == link_type;
}

Bytes PcapRecord(int64_t micros, std::span<const uint8_t> frame) {
  const std::span<const uint8_t> kept = Captured(frame);
  Bytes record;
  record.reserve(16 + kept.size());
  Put32(record, static_cast<uint32_t>(micros / 1000000));
  Put32(record, static_cast<uint32_t>(micros % 1000000));
  Put32(record, static_cast<uint32_t>(kept.size()));
  // The full length, so a reader can tell that a frame was cut.
  Put32(record, static_cast<uint32_t>(frame.size()));
  record.insert(record.end(), kept.begin(), kept.end());
  return record;
}

Bytes PcapngSectionHeader(std::string_view application, std::string_view comment) {
  Bytes body;
  Put32(body, kPcapngByteOrderMagic);
  Put16(body, 1);  // version 1.0
  Put16(body, 0);
  Put32(body, 0xFFFFFFFF);  // section length: not given
  Put32(body, 0xFFFFFFFF);
  PutTextOption(body, kOptionComment, comment);
  PutTextOption(body, kSectionOptionApplication, application);
  // Code 0 and length 0, two 16-bit fields written as one number.
  Put32(body, kOptionEnd);
  return Block(kPcapngSectionType, body);
}

bool IsPcapngFile(std::span<const uint8_t> start) {
  // The section type reads the same in either byte order, so the magic after the length is what
  // shows a little-endian file.
  return start.size() >= 12 && Get32(start) == kPcapngSectionType && Get32(start.subspan(8)) == kPcapngByteOrderMagic;
}

Bytes PcapngInterface(uint32_t link_type, std::string_view name) {
  Bytes body;
  Put16(body, static_cast<uint16_t>(link_type));
  Put16(body, 0);
  Put32(body, kCaptureSnapLength);
  // No if_tsresol option: the default resolution is microseconds.
  if (!name.empty()) {
    PutTextOption(body, kInterfaceOptionName, name);
    Put32(body, kOptionEnd);
  }
  return Block(kPcapngInterfaceType, body);
}

Bytes PcapngPacket(uint32_t interface, int64_t micros, std::span<const uint8_t> frame, CaptureDirection direction) {
  const std::span<const uint8_t> kept = Captured(frame);
  const auto stamp = static_cast<uint64_t>(micros);
  Bytes body;
  body.reserve(40 + kept.size());
  Put32(body, interface);
  // The high half goes first though each half is little-endian: 0x100000005 is written as 1, then
  // 5.
  Put32(body, static_cast<uint32_t>(stamp >> 32));
  Put32(body, static_cast<uint32_t>(stamp));
  Put32(body, static_cast<uint32_t>(kept.size()));
  Put32(body, static_cast<uint32_t>(frame.size()));
  body.insert(body.end(), kept.begin(), kept.end());
  // Options must start on a 32-bit boundary; the kept length written above still says where the
  // frame ends.
  PadTo32Bits(body);
  Bytes flags;
  Put32(flags, direction == CaptureDirection::kReceived ? kFlagsInbound : kFlagsOutbound);
  PutOption(body, kPacketOptionFlags, flags);
  Put32(body, kOptionEnd);
  return Block(kPcapngEnhancedPacketType, body);
}

}  // namespace kvx
