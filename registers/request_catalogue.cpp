#include "registers/request_catalogue.h"

namespace kvx::requests {

UnitRequest ReadDisplay(BusAddress unit) { return UnitRequest::Read(unit, kDisplayRegister, kOneRegister); }

UnitRequest WriteDisplay(BusAddress unit, int number, const DigitCodes& codes) {
  return UnitRequest::Write(unit, kDisplayRegister, DisplayWord(number, codes));
}

UnitRequest ReadLeds(BusAddress unit) { return UnitRequest::Read(unit, kLedRegister, kOneRegister); }

UnitRequest WriteLeds(BusAddress unit, const LedStates& leds) {
  return UnitRequest::Write(unit, kLedRegister, WordOf(leds));
}

UnitRequest ReadOutputs(BusAddress unit) { return UnitRequest::Read(unit, kOutputRegister, kOneRegister); }

UnitRequest WriteOutputs(BusAddress unit, const OutputStates& outputs) {
  return UnitRequest::Write(unit, kOutputRegister, WordOf(outputs));
}

UnitRequest ReadInputs(BusAddress unit) { return UnitRequest::Read(unit, kInputRegister, kOneRegister); }

UnitRequest ReadDevice(BusAddress unit) { return UnitRequest::Read(unit, kDeviceRegister, kOneRegister); }

UnitRequest SetMode(BusAddress unit, std::optional<UnitMode> mode) {
  return UnitRequest::Write(unit, kDeviceRegister, ModeCommand(mode));
}

UnitRequest MoveToAddress(BusAddress unit, BusAddress new_address) {
  return UnitRequest::Write(unit, kDeviceRegister, AddressChangeCommand(new_address.value()));
}

UnitRequest Reset(BusAddress unit) { return UnitRequest::Write(unit, kDeviceRegister, ResetCommand()); }

UnitRequest ReadVacuum(BusAddress unit) { return UnitRequest::Read(unit, kDisplayRegister, kVacuumReadQuantity); }

UnitRequest ReadDisplayToInputs(BusAddress unit) {
  return UnitRequest::Read(unit, kDisplayRegister, kStartReadQuantity);
}

UnitRequest AutoRead(BusAddress unit) { return UnitRequest::Read(unit, kDisplayRegister, kAutoReadQuantity); }

}  // namespace kvx::requests
