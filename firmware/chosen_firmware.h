#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "link/bytes.h"

namespace kvx {

// The firmware file chosen last: kept between openings of the firmware
// dialog, as loaded (at most one byte more than the largest size) and with
// its size in 16 bits.
class ChosenFirmware {
 public:
  void Keep(Bytes data, uint16_t size) {
    data_ = std::move(data);
    size_ = size;
  }
  // What a transfer sends: the file's bytes up to its size.
  std::span<const uint8_t> File() const {
    return std::span<const uint8_t>(data_).first(std::min<size_t>(size_, data_.size()));
  }

 private:
  Bytes data_;
  uint16_t size_ = 0;
};

}  // namespace kvx
