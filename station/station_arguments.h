#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

namespace kvx {

// The rules for the arguments a station takes, on kvxctl's command line and
// the station screen's alike. Each check throws a bad argument
// (StationFailure, kBadSetup) in the station's words, a command line's,
// when the argument breaks it; the rules alone are for the station's form,
// which tells them in its own.

// The most units a station may be given to take (--count).
inline constexpr int kMostUnits = 1 << 30;

// A whole number in [min, max]; none when the text is no such number.
std::optional<int> NumberIn(const QString& text, int min, int max);

// The first port named as a network port that is none; none when all are
// well formed.
std::optional<QString> MistypedNetworkPort(const QStringList& ports);

// The first port named a second time; none when none is.
std::optional<QString> PortNamedTwice(const QStringList& ports);

// A whole number in [min, max], or bad usage naming what.
int NumberArgument(const QString& text, int min, int max, const QString& what);

// The ports as given: at least one, a network address as tcp://HOST:PORT
// or rfc2217://HOST:PORT, and none named twice (it would be updated twice at
// once, the second failing).
QStringList CheckedPorts(const QStringList& ports);

// --expect-version's value, "0.12", as the unit's version byte.
uint8_t ExpectedVersionArgument(const QString& text);

// --force only goes with --expect-version.
void CheckForce(bool force, bool expected_version_given);

// --inputs-expect only goes with --check.
void CheckInputsExpect(bool inputs_given, bool check_given);

// --inputs-expect's value: the inputs as register 4 gives them, FAB in the
// high byte, 0x0181; at most 0x01FF.
uint16_t InputsArgument(const QString& text);

// --address's value: a unit's bus address, 1 to 255.
uint8_t AddressArgument(const QString& text);

// --timeout's value: an answer time, 1 to 600000 ms.
std::chrono::milliseconds TimeoutArgument(const QString& text);

// --count's value: at least 1.
int CountArgument(const QString& text, const QString& what);

}  // namespace kvx
