#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "registers/unit_codes.h"

namespace kvx {

// The words kvxctl takes are matched whatever their case; a mode also
// without its spaces, by its Polish or its English name.
bool SameWord(const QString& given, const char* word);

// The mode named: "Mod Bus", modbus, Odkurzacz, vacuum, Dozownik, dispenser.
std::optional<UnitMode> ModeOf(const QString& name);
// The mode's stable code for scripts: modbus, vacuum, dispenser, or unknown.
QString ModeCode(int index);
// The mode as the window names it, in the run's language.
QString ModeName(int index);

// off, green or red.
std::optional<uint8_t> LedStateOf(const QString& word);
// off, green, red, or unknown for the fourth value the register can hold.
QString LedStateCode(uint8_t state);

}  // namespace kvx
