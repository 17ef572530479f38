#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "station/production_station.h"
#include "station/unit_options.h"

namespace kvx {

// An option as it is typed: its short name (none: nullptr), its name, and
// the name of the value it takes (a switch: nullptr).
struct OptionName {
  const char* short_name;
  const char* name;
  const char* value_name;
};

// The options a station is asked with, declared once for kvxctl station and
// kvx --station alike; each front end gives them its own help.
enum class StationOption {
  kPort,
  kAddress,
  kTimeout,
  kCount,
  kReport,
  kExpectVersion,
  kForce,
  kCheck,
  kInputsExpect,
};
inline constexpr std::array kStationOptions{
    StationOption::kPort,  StationOption::kAddress, StationOption::kTimeout,
    StationOption::kCount, StationOption::kReport,  StationOption::kExpectVersion,
    StationOption::kForce, StationOption::kCheck,   StationOption::kInputsExpect,
};

constexpr OptionName NameOf(StationOption option) {
  switch (option) {
    case StationOption::kPort:
      return {"p", "port", "PORT"};
    case StationOption::kAddress:
      return {"a", "address", "N"};
    case StationOption::kTimeout:
      return {"t", "timeout", "MS"};
    case StationOption::kCount:
      return {nullptr, "count", "N"};
    case StationOption::kReport:
      return {nullptr, "report", "FILE"};
    case StationOption::kExpectVersion:
      return {nullptr, "expect-version", "X.YY"};
    case StationOption::kForce:
      return {nullptr, "force", nullptr};
    case StationOption::kCheck:
      return {nullptr, "check", nullptr};
    case StationOption::kInputsExpect:
      return {nullptr, "inputs-expect", "WORD"};
  }
  return {nullptr, "", nullptr};
}

// The option for a parser, with a front end's help and default value.
QCommandLineOption CommandLineOption(const OptionName& name, const QString& help, const QString& default_value = {});

// A station as it is asked for, in the words typed: on a command line
// (kvxctl station FILE, kvx --station FILE) or in the station's start form.
// An empty text is an option not given, as a field of the form left empty
// is; an option given an empty value on a command line (--address "") is
// named in given_empty as well, and its rule refuses it as any other value
// it does not take.
struct StationArguments {
  QString file;
  QStringList ports;
  QString address;
  QString timeout;
  QString count;
  QString report;
  QString expected_version;
  bool force = false;
  bool check = false;
  QString expected_inputs;
  std::vector<StationOption> given_empty;
};

// The station's options a parser was given, FILE aside; the parser holds
// every option of kStationOptions.
StationArguments StationArgumentsGiven(const QCommandLineParser& parser);

// What a station is made of, once its arguments are checked.
struct StationSetup {
  UnitOptions unit;  // its port the first of ports
  QStringList ports;
  QString file;
  StationOptions options;
};

// The station those arguments ask for, checked by the station's rules in
// the order kvxctl checks its options: --force, --inputs-expect,
// --expect-version, the ports, --address, --timeout, --count; a bad
// argument (StationFailure) at the first that breaks them. unit brings the
// timings, and kvxctl's remark and trace; its port, its address (default
// 1) and its answer time (default the timings') are the arguments'. The
// file and the report are read and opened by the station.
StationSetup StationSetupFrom(const StationArguments& arguments, UnitOptions unit);

}  // namespace kvx
