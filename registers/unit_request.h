#pragma once

#include <cstdint>
#include <variant>

#include "link/bytes.h"
#include "registers/bus_address.h"

namespace kvx {

// Read `quantity` holding registers from `first` on (function 3).
struct RegisterRead {
  uint16_t first;
  uint16_t quantity;
  bool operator==(const RegisterRead&) const = default;
};

// Write one register's value (function 16 with a quantity of 1).
struct RegisterWrite {
  uint16_t register_address;
  uint16_t value;
  bool operator==(const RegisterWrite&) const = default;
};

// What is asked of which unit: everything its frame is built from, so that
// an answer is judged against the request itself, never against its bytes.
class UnitRequest {
 public:
  using Asked = std::variant<RegisterRead, RegisterWrite>;

  UnitRequest(BusAddress address, Asked asked) : address_(address), asked_(asked) {}
  static UnitRequest Read(BusAddress address, uint16_t first, uint16_t quantity) {
    return {address, RegisterRead{first, quantity}};
  }
  static UnitRequest Write(BusAddress address, uint16_t register_address, uint16_t value) {
    return {address, RegisterWrite{register_address, value}};
  }

  BusAddress address() const { return address_; }
  const Asked& asked() const { return asked_; }
  const RegisterRead* read() const { return std::get_if<RegisterRead>(&asked_); }
  const RegisterWrite* write() const { return std::get_if<RegisterWrite>(&asked_); }
  uint8_t FunctionCode() const;
  // The register the request names in its frame.
  uint16_t RegisterAddress() const;

  // The request as it goes on the wire, CRC included.
  Bytes Frame() const;

  bool operator==(const UnitRequest&) const = default;

 private:
  BusAddress address_;
  Asked asked_;
};

}  // namespace kvx
