#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "link/latest_request.h"

namespace kvx {

// What a checked response asks the window to apply.
struct DisplayReading {  // applied, then the digits are marked done
  std::array<int, 3> digit_codes;
  std::string number_text;
  bool operator==(const DisplayReading&) const = default;
};
struct InputReading {
  bool fab_active;
  std::array<bool, 8> input_active;  // input 1 first
  bool operator==(const InputReading&) const = default;
};
struct DeviceReading {
  std::string firmware_version;
  int mode_index;  // 0..255; 3 or more selects no item
  bool operator==(const DeviceReading&) const = default;
};
struct DigitsDone {  // any function-16 answer
  bool operator==(const DigitsDone&) const = default;
};
struct AddressChanged {  // the unit's echo of a change of its address
  uint8_t new_address;
  bool operator==(const AddressChanged&) const = default;
};
struct NoAction {
  bool operator==(const NoAction&) const = default;
};

using ResponseAction =
    std::variant<NoAction, DisplayReading, InputReading, DeviceReading, DigitsDone, AddressChanged>;

// A read answer is applied by the register of the latest request when its
// byte count fits the quantity read: a late answer to an earlier, longer or
// shorter read is ignored. Only the first register value is used. A write's
// echo marks the digits done, unless it echoes the change-address command:
// then the unit has moved to the new address (it answers from the old one),
// unless that is 0, the broadcast address, where it cannot be followed.
ResponseAction DecideResponse(uint8_t function_code, std::span<const uint8_t> data,
                              const LatestRequest& latest);

}  // namespace kvx
