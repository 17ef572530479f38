#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "link/bytes.h"

namespace kvx {

// The blocks of a capture file that packet analysers open: the classic pcap
// format (one link type per file) and pcapng (interfaces of their own link
// types, packets with their direction, a comment per section). Every number
// is written little-endian, whatever the machine. Times are microseconds
// since 1970-01-01 UTC.

// The link types set aside for private use: an analyser is told once which
// protocol each carries.
inline constexpr uint32_t kLinkTypeModbus = 147;      // DLT_USER0: Modbus RTU frames
inline constexpr uint32_t kLinkTypeBootloader = 148;  // DLT_USER1: the bootloader's blocks and replies

// A frame longer than this is cut in the capture, as analysers expect.
inline constexpr uint32_t kCaptureSnapLength = 65535;

enum class CaptureDirection { kSent, kReceived };

// pcap: the file's 24-byte header.
Bytes PcapFileHeader(uint32_t link_type);
// Whether bytes begin with the header PcapFileHeader(link_type) gives.
bool IsPcapFileOf(std::span<const uint8_t> start, uint32_t link_type);
// pcap: one packet.
Bytes PcapRecord(int64_t micros, std::span<const uint8_t> frame);

// pcapng: a section's header, which starts the file and every section added
// to it; application and comment are left out when empty.
Bytes PcapngSectionHeader(std::string_view application, std::string_view comment);
// Whether bytes begin with a section header.
bool IsPcapngFile(std::span<const uint8_t> start);
// pcapng: an interface, numbered from 0 in the order of its section; its
// name is left out when empty.
Bytes PcapngInterface(uint32_t link_type, std::string_view name);
// pcapng: one packet on an interface, with its direction.
Bytes PcapngPacket(uint32_t interface, int64_t micros, std::span<const uint8_t> frame, CaptureDirection direction);

}  // namespace kvx
