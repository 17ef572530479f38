#pragma once

#include <cstdint>
#include <optional>

namespace kvx {

// A slave address on the bus. Modbus gives units 1 to 247 and keeps 0 for
// the broadcast that every unit obeys and none answers; the tool talks to any
// address a byte holds, as units configured above 247 are still reachable.
class BusAddress {
 public:
  static constexpr uint8_t kBroadcast = 0;
  static constexpr uint8_t kFirstUnit = 1;
  static constexpr uint8_t kLastUnit = 247;
  // The highest address the tool accepts from the technician.
  static constexpr uint8_t kLastAccepted = 255;

  constexpr explicit BusAddress(uint8_t value) : value_(value) {}
  static constexpr BusAddress Broadcast() { return BusAddress(kBroadcast); }
  // nullopt for a number no byte on the wire can carry.
  static constexpr std::optional<BusAddress> Of(int number) {
    if (number < kBroadcast || number > kLastAccepted) return std::nullopt;
    return BusAddress(static_cast<uint8_t>(number));
  }
  static constexpr bool IsUnitAddress(int number) { return number >= kFirstUnit && number <= kLastUnit; }

  constexpr uint8_t value() const { return value_; }
  constexpr bool IsBroadcast() const { return value_ == kBroadcast; }
  constexpr bool IsUnitAddress() const { return IsUnitAddress(value_); }
  constexpr bool operator==(const BusAddress&) const = default;

 private:
  uint8_t value_;
};

}  // namespace kvx
