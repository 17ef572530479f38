#pragma once

#include <QStringList>
#include <chrono>
#include <cstdint>

namespace kvx {

class Output;

// What every command that talks to a unit is given.
struct UnitOptions {
  QString port;
  uint8_t address = 1;
  std::chrono::milliseconds timeout{500};
};

// Each command prints its result through out, or throws CliFailure.
void ListPorts(Output& out);
void ReadCommand(const UnitOptions& unit, const QString& what, Output& out);
void WriteDisplay(const UnitOptions& unit, const QString& number, const QString& codes, Output& out);
void SetLeds(const UnitOptions& unit, const QString& states, Output& out);
void SetOutputs(const UnitOptions& unit, const QStringList& outputs, Output& out);
void SetMode(const UnitOptions& unit, const QString& mode, Output& out);
void SetAddress(const UnitOptions& unit, const QString& address, Output& out);
void ResetUnit(const UnitOptions& unit, Output& out);
// Reads the display every 200 ms and prints it when it changes, for ever
// or, when given, for that many readings.
void Monitor(const UnitOptions& unit, Output& out, long readings);

// A whole number in [min, max], or CliFailure(kExitUsage) naming what.
int NumberArgument(const QString& text, int min, int max, const char* what);

}  // namespace kvx
