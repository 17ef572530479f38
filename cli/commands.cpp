#include "cli/commands.h"

#include <QJsonArray>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/output.h"
#include "cli/unit_link.h"
#include "registers/register_map.h"
#include "registers/response_decision.h"
#include "session/port_list.h"

namespace kvx {
namespace {

// The operating modes by their index in the unit, as the window names them.
const std::array<QString, 3> kModes = {QStringLiteral("Mod Bus"), QStringLiteral("Odkurzacz"),
                                       QStringLiteral("Dozownik")};
const std::array<QString, 3> kLedStates = {QStringLiteral("off"), QStringLiteral("green"), QStringLiteral("red")};

[[noreturn]] void BadUsage(const std::string& why) { throw CliFailure(kExitUsage, why); }

// Reads and hands on what the answer shows.
void Read(UnitLink& link, uint16_t register_address, uint16_t quantity,
          std::function<void(const ResponseAction&)> shown) {
  const Bytes payload = ReadPayload(quantity);
  link.Request(kReadHoldingRegisters, register_address, payload,
               [register_address, payload, shown = std::move(shown)](const Response& answer) {
                 shown(DecideResponse(answer.function_code, answer.data,
                                      LatestRequestOf(kReadHoldingRegisters, register_address, payload)));
               });
}

// The reading an answer that fits its request carries.
template <typename Reading>
Reading ReadingOf(const ResponseAction& action) {
  if (const auto* reading = std::get_if<Reading>(&action)) return *reading;
  throw CliFailure(kExitRefused, "the unit's answer holds no reading");
}

// Writes one register; "ok" once the unit has echoed it.
void Write(CliRun& run, const UnitOptions& unit, uint16_t register_address, uint16_t value, Output& out) {
  run.Link(unit).Request(kWriteMultipleRegisters, register_address, WritePayload(value), [&run, &out](const Response&) {
    out.Result(QStringLiteral("ok"), {{"result", "ok"}});
    run.Succeed();
  });
}

QString Codes(const DisplayReading& reading) {
  return QStringLiteral("%1,%2,%3").arg(reading.digit_codes[0]).arg(reading.digit_codes[1]).arg(reading.digit_codes[2]);
}

void PrintDisplay(const DisplayReading& reading, Output& out) {
  const QString number = QString::fromStdString(reading.number_text);
  out.Result(QStringLiteral("display %1 codes %2").arg(number, Codes(reading)),
             {{"display", number},
              {"codes", QJsonArray{reading.digit_codes[0], reading.digit_codes[1], reading.digit_codes[2]}}});
}

}  // namespace

QString ModeName(int index) {
  return index >= 0 && index < static_cast<int>(kModes.size()) ? kModes[static_cast<size_t>(index)]
                                                               : QStringLiteral("unknown (%1)").arg(index);
}

int NumberArgument(const QString& text, int min, int max, const char* what) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok || value < min || value > max) {
    BadUsage(std::string(what) + " must be a number from " + std::to_string(min) + " to " + std::to_string(max) +
             ", not '" + text.toStdString() + "'");
  }
  return value;
}

void ListPorts(Output& out) {
  const std::optional<std::vector<PortEntry>> ports = SystemPortList().List();
  if (!ports) return;
  for (const PortEntry& port : *ports) {
    out.Result(port.port_name + QLatin1Char('\t') + port.device_name,
               {{"port", port.port_name}, {"device", port.device_name}});
  }
}

void ReadCommand(CliRun& run, const UnitOptions& unit, const QString& what, Output& out) {
  if (what != "display" && what != "inputs" && what != "device") {
    BadUsage("read what: display, inputs or device, not '" + what.toStdString() + "'");
  }
  UnitLink& link = run.Link(unit);
  if (what == "display") {
    Read(link, DisplayRegister, kOneRegister, [&run, &out](const ResponseAction& action) {
      PrintDisplay(ReadingOf<DisplayReading>(action), out);
      run.Succeed();
    });
  } else if (what == "inputs") {
    Read(link, InputRegister, kOneRegister, [&run, &out](const ResponseAction& action) {
      const auto reading = ReadingOf<InputReading>(action);
      QString inputs;
      QJsonArray active;
      for (bool on : reading.input_active) {
        inputs += on ? QLatin1Char('1') : QLatin1Char('0');
        active.append(on);
      }
      out.Result(QStringLiteral("fab %1 inputs %2").arg(reading.fab_active ? "on" : "off", inputs),
                 {{"fab", reading.fab_active}, {"inputs", active}});
      run.Succeed();
    });
  } else {
    Read(link, DeviceRegister, kOneRegister, [&run, &out](const ResponseAction& action) {
      const auto reading = ReadingOf<DeviceReading>(action);
      const QString version = QString::fromStdString(reading.firmware_version);
      out.Result(QStringLiteral("firmware %1 mode %2").arg(version, ModeName(reading.mode_index)),
                 {{"firmware", version}, {"mode", ModeName(reading.mode_index)}});
      run.Succeed();
    });
  }
}

void WriteDisplay(CliRun& run, const UnitOptions& unit, const QString& number, const QString& codes, Output& out) {
  const int value = NumberArgument(number, 0, 1023, "the number");
  std::array<int, 3> code{0, 0, 0};
  if (!codes.isEmpty()) {
    const QStringList parts = codes.split(QLatin1Char(','));
    if (parts.size() != 3) BadUsage("--codes takes three codes, e.g. 1,0,0");
    for (size_t n = 0; n < code.size(); ++n) code[n] = NumberArgument(parts[static_cast<qsizetype>(n)], 0, 3, "a code");
  }
  Write(run, unit, DisplayRegister, DisplayWord(value, code[0], code[1], code[2]), out);
}

void SetLeds(CliRun& run, const UnitOptions& unit, const QString& states, Output& out) {
  const QStringList parts = states.split(QLatin1Char(','));
  if (parts.size() != 8) BadUsage("leds takes eight states, e.g. off,green,red,off,off,off,off,off");
  std::array<uint8_t, 8> led{};
  for (size_t n = 0; n < led.size(); ++n) {
    const auto found = std::find(kLedStates.begin(), kLedStates.end(), parts[static_cast<qsizetype>(n)]);
    if (found == kLedStates.end()) {
      BadUsage("an LED is off, green or red, not '" + parts[static_cast<qsizetype>(n)].toStdString() + "'");
    }
    led[n] = static_cast<uint8_t>(found - kLedStates.begin());
  }
  Write(run, unit, LedRegister, LedWord(led), out);
}

void SetOutputs(CliRun& run, const UnitOptions& unit, const QStringList& outputs, Output& out) {
  bool pk1 = false;
  bool pk2 = false;
  bool v12 = false;
  for (const QString& name : outputs) {
    if (name == "pk1") pk1 = true;
    else if (name == "pk2") pk2 = true;
    else if (name == "12v") v12 = true;
    else BadUsage("the outputs are pk1, pk2 and 12v, not '" + name.toStdString() + "'");
  }
  Write(run, unit, OutputRegister, OutputWord(pk1, pk2, v12), out);
}

void SetMode(CliRun& run, const UnitOptions& unit, const QString& mode, Output& out) {
  const auto found = std::find(kModes.begin(), kModes.end(), mode);
  if (found == kModes.end()) BadUsage("the mode is \"Mod Bus\", Odkurzacz or Dozownik, not '" + mode.toStdString() + "'");
  Write(run, unit, DeviceRegister, ModeCommand(static_cast<int>(found - kModes.begin())), out);
}

void SetAddress(CliRun& run, const UnitOptions& unit, const QString& address, Output& out) {
  const int value = NumberArgument(address, 1, 255, "the new address");
  Write(run, unit, DeviceRegister, AddressChangeCommand(value), out);
}

void ResetUnit(CliRun& run, const UnitOptions& unit, Output& out) {
  Write(run, unit, DeviceRegister, ResetCommand(), out);
}

void Monitor(CliRun& run, const UnitOptions& unit, Output& out, long readings) {
  UnitLink& link = run.Link(unit);
  // The session's automatic reading: seven registers from the display on.
  auto shown = std::make_shared<std::optional<DisplayReading>>();
  auto taken = std::make_shared<long>(0);
  QObject::connect(&link.session(), &Session::Answered, &link,
                   Guarded<uint8_t, const Bytes&, const LatestRequest&>(
                       link, [&run, &link, &out, shown, taken, readings](uint8_t function_code, const Bytes& data,
                                                                  const LatestRequest& request) {
                         const auto reading =
                             ReadingOf<DisplayReading>(DecideResponse(function_code, data, request));
                         if (!*shown || !(**shown == reading)) PrintDisplay(reading, out);
                         *shown = reading;
                         if (readings <= 0 || ++*taken < readings) return;
                         link.session().StopAutoRead();
                         run.Succeed();
                       }));
  link.session().StartAutoRead();
}

}  // namespace kvx
