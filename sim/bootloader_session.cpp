/*
 * Checks the sum of each boot frame, then appends a data block in sequence to the image or tells
 * the caller why not.
 */
#include "sim/bootloader_session.h"

#include <numeric>

namespace kvx::sim {
namespace {

constexpr uint8_t kDataBlock = 0x65;
constexpr size_t kBlockSize = 128;

bool SumMatches(std::span<const uint8_t> frame) {
  const auto body = frame.first(frame.size() - 1);
  const uint8_t sum = static_cast<uint8_t>(std::accumulate(body.begin(), body.end(), 0u));
  return sum == frame.back();
}

}  // namespace

BootloaderSession::Outcome BootloaderSession::Take(std::span<const uint8_t> frame) {
  if (!SumMatches(frame)) return Outcome::kBadSum;
  if (frame[1] != kDataBlock) {
    return frame[3] == 'K' ? Outcome::kFinished : Outcome::kOutOfOrder;
  }
  const uint8_t block = frame[3];
  // Block numbers are one byte and wrap: with 0 expected again after block 255, 255 is the repeat.
  // any_stored_ keeps a first block 255 from passing for one.
  if (any_stored_ && block == static_cast<uint8_t>(expected_block_ - 1)) {
    return Outcome::kRepeated;
  }
  if (block != expected_block_) return Outcome::kOutOfOrder;
  if (image_.size() + kBlockSize > kCapacity) return Outcome::kFull;
  const auto data = frame.subspan(4, kBlockSize);
  image_.insert(image_.end(), data.begin(), data.end());
  ++expected_block_;
  any_stored_ = true;
  return Outcome::kStored;
}

}  // namespace kvx::sim
