#pragma once

#include <optional>

#include "registers/bus_address.h"
#include "registers/register_map.h"
#include "registers/unit_answer.h"
#include "registers/unit_codes.h"
#include "registers/unit_request.h"

// Every request the tool asks of a unit, by what it asks: the unit model's
// verbs, the automatic reading, the presence check, the scan and the
// updater's restart take theirs from here, so that the register numbers and
// read quantities are known in this folder alone.
namespace kvx::requests {

UnitRequest ReadDisplay(BusAddress unit);
UnitRequest WriteDisplay(BusAddress unit, int number, const DigitCodes& codes);
UnitRequest ReadLeds(BusAddress unit);
UnitRequest WriteLeds(BusAddress unit, const LedStates& leds);
UnitRequest ReadOutputs(BusAddress unit);
UnitRequest WriteOutputs(BusAddress unit, const OutputStates& outputs);
UnitRequest ReadInputs(BusAddress unit);
// The firmware version and the mode.
UnitRequest ReadDevice(BusAddress unit);
// No mode: the value that names none.
UnitRequest SetMode(BusAddress unit, std::optional<UnitMode> mode);
// The unit answers from its address, then listens at the new one.
UnitRequest MoveToAddress(BusAddress unit, BusAddress new_address);
// The unit restarts (into its bootloader, when an update follows).
UnitRequest Reset(BusAddress unit);
// "Odkurzacz"'s read: five registers from the display.
UnitRequest ReadVacuum(BusAddress unit);
// The display, the LEDs, the outputs and the inputs in one read, as START
// reads them.
UnitRequest ReadDisplayToInputs(BusAddress unit);
// The automatic reading: seven registers from the display.
UnitRequest AutoRead(BusAddress unit);

}  // namespace kvx::requests
