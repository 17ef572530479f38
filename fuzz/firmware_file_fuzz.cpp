// The firmware file check on any bytes, and the blocks a transfer of a file
// that passes it sends.
//
// Input: a flags byte, then the file. Flag bit 0 gives the file the magic and
// the right check byte (where it is long enough), so that most runs reach the
// transfer; bit 2 checks against a magic of the next three bytes instead of
// "kvx"; the top four bits all set stretch the file to a size around the
// 65,535-byte limit (two bytes pick the size, the file's bytes repeat). Such
// a file costs milliseconds, so it is one flags value in sixteen.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "bootloader/firmware_file.h"
#include "fuzz/fuzz_input.h"

namespace kvx::fuzz {
namespace {

constexpr size_t kMagicSize = 3;

uint8_t XorOf(std::span<const uint8_t> bytes) {
  uint8_t x = 0;
  for (uint8_t byte : bytes) x ^= byte;
  return x;
}

Bytes StretchedAroundTheLimit(std::span<const uint8_t> bytes, uint16_t pick) {
  Bytes file(kFirmwareMaxSize - 8 + pick % 17u, 0x00);
  for (size_t at = 0; !bytes.empty() && at < file.size(); at += bytes.size()) {
    const size_t count = std::min(bytes.size(), file.size() - at);
    std::copy_n(bytes.begin(), count, file.begin() + static_cast<ptrdiff_t>(at));
  }
  return file;
}

void GiveMagicAndCheckByte(Bytes& file, std::span<const uint8_t, kMagicSize> magic) {
  std::copy(magic.begin(), magic.end(), file.begin());
  file.back() = XorOf(std::span<const uint8_t>(file).first(file.size() - 1));
}

bool Finds(const FirmwareCheck& check, const std::vector<FirmwareProblem>& problems) {
  return check.problems == problems;
}

// A file that passed: every block acknowledged at once, the blocks must be
// the payload in order, numbered from 0 and padded with 0xFF.
void TransferSendsThePayload(Bytes& file) {
  const Bytes payload(file.begin() + kMagicSize, file.end() - 1);
  BootTransfer transfer(file);
  // The transfer keeps its own copy.
  for (uint8_t& byte : file) byte = static_cast<uint8_t>(~byte);

  size_t blocks = 0;
  int progress = 0;
  while (const std::optional<Bytes> block = transfer.NextBlock()) {
    KVX_FUZZ_CHECK(block->size() == 1 + kBootBlockSize);
    KVX_FUZZ_CHECK((*block)[0] == static_cast<uint8_t>(blocks));
    KVX_FUZZ_CHECK(transfer.BlockPayload() == *block);
    const size_t from = blocks * kBootBlockSize;
    KVX_FUZZ_CHECK(from < payload.size());
    const size_t count = std::min(kBootBlockSize, payload.size() - from);
    const auto data = block->begin() + 1;
    const auto from_payload = payload.begin() + static_cast<ptrdiff_t>(from);
    KVX_FUZZ_CHECK(std::equal(data, data + static_cast<ptrdiff_t>(count), from_payload));
    KVX_FUZZ_CHECK(
        std::all_of(data + static_cast<ptrdiff_t>(count), block->end(), [](uint8_t byte) { return byte == 0xFF; }));
    ++blocks;
    const BootTransfer::Pass pass = transfer.WaitPass(false, true);
    KVX_FUZZ_CHECK(pass == BootTransfer::Pass{.leave_wait = true});
    KVX_FUZZ_CHECK(transfer.Progress() >= progress && transfer.Progress() < 100);
    progress = transfer.Progress();
  }
  KVX_FUZZ_CHECK(blocks == (payload.size() + kBootBlockSize - 1) / kBootBlockSize);
  KVX_FUZZ_CHECK(transfer.BlockCount() == blocks && transfer.BlocksAcknowledged() == blocks);
  KVX_FUZZ_CHECK(transfer.PayloadSize() == payload.size());
  KVX_FUZZ_CHECK(transfer.Succeeded() && !transfer.Failed());
  KVX_FUZZ_CHECK(!transfer.NextBlock());
}

}  // namespace
}  // namespace kvx::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kvx;
  using namespace kvx::fuzz;
  FuzzInput input(data, size);
  const uint8_t flags = input.Byte();
  std::array<uint8_t, kMagicSize> magic = kFirmwareMagic;
  if ((flags & 4) != 0) {
    for (uint8_t& byte : magic) byte = input.Byte();
  }
  const bool stretched = (flags & 0xF0) == 0xF0;
  const uint16_t pick = stretched ? input.Word() : 0;
  Bytes file = stretched ? StretchedAroundTheLimit(input.Rest(), pick) : Exact(input.Rest());
  if ((flags & 1) != 0 && file.size() >= kFirmwareMinSize) GiveMagicAndCheckByte(file, magic);

  const FirmwareCheck check = CheckFirmwareFile(file, magic);

  if (file.size() < kFirmwareMinSize || file.size() > kFirmwareMaxSize) {
    // Refused by its size alone.
    KVX_FUZZ_CHECK(!check.passed);
    KVX_FUZZ_CHECK(Finds(check, {FirmwareProblem::kBadSize}));
    bool refused = false;
    try {
      BootTransfer transfer(file);
    } catch (const std::invalid_argument&) {
      refused = true;
    }
    KVX_FUZZ_CHECK(refused);
    return 0;
  }

  const bool magic_right = std::equal(magic.begin(), magic.end(), file.begin());
  const bool check_byte_right = XorOf(std::span<const uint8_t>(file).first(file.size() - 1)) == file.back();
  KVX_FUZZ_CHECK(check.passed == (magic_right && check_byte_right));
  std::vector<FirmwareProblem> expected;
  if (!magic_right) expected.push_back(FirmwareProblem::kBadFormat);
  if (!check_byte_right) expected.push_back(FirmwareProblem::kBadCheckByte);
  KVX_FUZZ_CHECK(Finds(check, expected));

  if (check.passed) TransferSendsThePayload(file);
  return 0;
}
