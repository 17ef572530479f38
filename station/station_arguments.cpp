/*
 * Turns typed texts into checked values and refuses those that break a rule. The lookups NumberIn,
 * MistypedNetworkPort and PortNamedTwice only return what they find; the argument functions build
 * on them and call BadArgument with the message. BadArgument has to throw, because the optionals
 * are dereferenced right after it. Address, timeout and count all go through NumberArgument, so
 * they share one way of reading and one message.
 */
#include "station/station_arguments.h"

#include <QCoreApplication>
#include <optional>

#include "registers/bus_address.h"
#include "session/network_com_port.h"
#include "station/failure.h"
#include "station/unit_flash.h"

namespace kvx {

std::optional<int> NumberIn(const QString& text, int min, int max) {
  bool ok = false;
  // Base 10 refuses "0x10" and reads "010" as ten. A number too large for int clears ok, so it is
  // refused like any other text that is no number.
  const int value = text.toInt(&ok, 10);
  if (!ok || value < min || value > max) return std::nullopt;
  return value;
}

std::optional<QString> MistypedNetworkPort(const QStringList& ports) {
  for (const QString& name : ports) {
    if (IsNetworkPortName(name) && !ParseNetworkPortName(name)) return name;
  }
  return std::nullopt;
}

std::optional<QString> PortNamedTwice(const QStringList& ports) {
  for (qsizetype n = 1; n < ports.size(); ++n) {
    // indexOf gives the first place a name stands at: in A, B, A the third entry has n = 2 but is
    // found at 0, so it is a repeat. The texts are compared exactly, so two different names for
    // one device pass.
    if (ports.indexOf(ports[n]) < n) return ports[n];
  }
  return std::nullopt;
}

int NumberArgument(const QString& text, int min, int max, const QString& what) {
  const std::optional<int> value = NumberIn(text, min, max);
  if (!value) {
    // The typed text goes in last, since a later arg call would fill a place mark such as %4
    // inside it.
    BadArgument(QCoreApplication::translate("station", "%1 must be a number from %2 to %3, not '%4'")
                    .arg(what)
                    .arg(min)
                    .arg(max)
                    .arg(text));
  }
  return *value;
}

QStringList CheckedPorts(const QStringList& ports) {
  // StationSetupFrom takes the first port of the list returned, so an empty list must end here.
  if (ports.isEmpty()) {
    BadArgument(QCoreApplication::translate("station", "no port given: --port PORT (kvxctl ports lists them)"));
  }
  // A mistyped network address is the command line's fault, not the port's.
  if (const std::optional<QString> name = MistypedNetworkPort(ports)) {
    BadArgument(
        QCoreApplication::translate("station", "%1 is no network port: write tcp://HOST:PORT or rfc2217://HOST:PORT")
            .arg(*name));
  }
  if (const std::optional<QString> name = PortNamedTwice(ports)) {
    BadArgument(QCoreApplication::translate("station", "the port %1 is given twice").arg(*name));
  }
  return ports;
}

uint8_t ExpectedVersionArgument(const QString& text) {
  const std::optional<uint8_t> version = FirmwareVersionOf(text);
  if (!version) {
    BadArgument(QCoreApplication::translate("station", "--expect-version takes a version as 0.12, not '%1'").arg(text));
  }
  return *version;
}

void CheckForce(bool force, bool expected_version_given) {
  if (force && !expected_version_given) {
    BadArgument(QCoreApplication::translate("station", "--force needs --expect-version"));
  }
}

void CheckInputsExpect(bool inputs_given, bool check_given) {
  if (inputs_given && !check_given)
    BadArgument(QCoreApplication::translate("station", "--inputs-expect needs --check"));
}

uint16_t InputsArgument(const QString& text) {
  bool number = false;
  // Base 0 lets the prefix decide: 0x0181, 385 and octal 0601 are the same value, while 0181 is
  // refused because 8 is no octal digit. The limit leaves nine bits, so the cast to 16 bits below
  // loses nothing.
  const uint value = text.toUInt(&number, 0);
  // FAB in the high byte, the eight inputs in the low one.
  if (!number || value > 0x01FF) {
    BadArgument(
        QCoreApplication::translate("station", "--inputs-expect takes the inputs as 0x0181 (at most 0x01FF), not '%1'")
            .arg(text));
  }
  return static_cast<uint16_t>(value);
}

uint8_t AddressArgument(const QString& text) {
  return static_cast<uint8_t>(NumberArgument(text, BusAddress::kFirstUnit, BusAddress::kLastAccepted, "--address"));
}

std::chrono::milliseconds TimeoutArgument(const QString& text) {
  // The upper limit is ten minutes.
  return std::chrono::milliseconds(NumberArgument(text, 1, 600000, "--timeout"));
}

int CountArgument(const QString& text, const QString& what) { return NumberArgument(text, 1, kMostUnits, what); }

}  // namespace kvx
