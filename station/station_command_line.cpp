/*
 * Brings a station's options from a command line to a checked setup in two steps.
 * StationArgumentsGiven copies the typed texts without judging them; StationSetupFrom applies the
 * rules and fills in the defaults. StationArguments stands between them, so a form can fill it
 * without a parser. given_empty has to travel along, because the text alone cannot show whether an
 * empty value was typed.
 */
#include "station/station_command_line.h"

#include <algorithm>
#include <optional>

#include "station/station_arguments.h"

namespace kvx {
namespace {

QString NameText(StationOption option) { return QString::fromLatin1(NameOf(option).name); }

}  // namespace

QCommandLineOption CommandLineOption(const OptionName& name, const QString& help, const QString& default_value) {
  QStringList names{QString::fromLatin1(name.name)};
  // The names become "p", "port" for a port, and only "count" where there is no short name. A null
  // value_name gives an empty string, which makes the option a switch.
  if (name.short_name != nullptr) names.prepend(QString::fromLatin1(name.short_name));
  return QCommandLineOption(names, help, QString::fromLatin1(name.value_name), default_value);
}

StationArguments StationArgumentsGiven(const QCommandLineParser& parser) {
  StationArguments arguments;
  // Looked up by name, whichever front end's parser it is. A default value
  // (kvxctl's --address 1) is no value given.
  const auto text = [&](StationOption option, QString& into) {
    if (!parser.isSet(NameText(option))) return;
    into = parser.value(NameText(option));
    if (into.isEmpty()) arguments.given_empty.push_back(option);
  };
  // values() keeps each repeated --port in the order typed; whether there are any, and whether one
  // is repeated, is left to CheckedPorts.
  arguments.ports = parser.values(NameText(StationOption::kPort));
  text(StationOption::kAddress, arguments.address);
  text(StationOption::kTimeout, arguments.timeout);
  text(StationOption::kCount, arguments.count);
  text(StationOption::kReport, arguments.report);
  text(StationOption::kExpectVersion, arguments.expected_version);
  arguments.force = parser.isSet(NameText(StationOption::kForce));
  arguments.check = parser.isSet(NameText(StationOption::kCheck));
  text(StationOption::kInputsExpect, arguments.expected_inputs);
  return arguments;
}

StationSetup StationSetupFrom(const StationArguments& arguments, UnitOptions unit) {
  // An option's text when it was given, an empty one included.
  const auto given = [&arguments](StationOption option, const QString& text) -> std::optional<QString> {
    const auto& empty = arguments.given_empty;
    // For --address "" the option is listed, so the empty text is passed on and refused as no
    // number. An empty form field is not listed, so it counts as not given and gets the default.
    if (text.isEmpty() && std::find(empty.begin(), empty.end(), option) == empty.end()) return std::nullopt;
    return text;
  };
  const std::optional<QString> expected_version = given(StationOption::kExpectVersion, arguments.expected_version);
  const std::optional<QString> inputs = given(StationOption::kInputsExpect, arguments.expected_inputs);
  const std::optional<QString> address = given(StationOption::kAddress, arguments.address);
  const std::optional<QString> timeout = given(StationOption::kTimeout, arguments.timeout);
  const std::optional<QString> count = given(StationOption::kCount, arguments.count);

  StationSetup setup;
  VerifyOptions& verify = setup.options.verify;
  // The first rule broken throws, so this order decides which message the user sees: --force alone
  // together with a bad address is told as the missing --expect-version.
  CheckForce(arguments.force, expected_version.has_value());
  CheckInputsExpect(inputs.has_value(), arguments.check);
  if (inputs) verify.expected_inputs = InputsArgument(*inputs);
  if (expected_version) verify.expected_version = ExpectedVersionArgument(*expected_version);
  // A station has no option to turn verifying off.
  verify.verify = true;
  verify.force = arguments.force;
  verify.check = arguments.check;
  setup.ports = CheckedPorts(arguments.ports);
  // front() relies on CheckedPorts having refused an empty list. ProductionStation puts each
  // port's own name in its copy of the unit.
  unit.port = setup.ports.front();
  // The default comes from a fresh UnitOptions, so an address the caller left in unit is not used.
  unit.address = address ? AddressArgument(*address) : UnitOptions{}.address;
  unit.timeout = timeout ? TimeoutArgument(*timeout) : unit.timings.answer_time;
  setup.unit = unit;
  // Without --count the count stays 0, which means no limit; a typed 0 is refused, as
  // CountArgument starts at 1.
  if (count) setup.options.count = CountArgument(*count, QStringLiteral("--count"));
  // An empty path is no report, as flash --report takes it.
  setup.options.report_path = arguments.report;
  setup.file = arguments.file;
  return setup;
}

}  // namespace kvx
