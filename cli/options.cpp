/*
 * Keeps kvxctl's options in one table, builds the parser's options from it, and finds value faults
 * in raw arguments. The table's order is the enum's, checked at compile time, because
 * Options::operator[] and the option scope check turn an Option into an index and back.
 * FindValueFault works from the list it is handed and not from the table, so it covers --help and
 * --version as well; it serves ParseFailure once the parser has refused the arguments.
 */
#include "cli/options.h"

#include <array>

#include "station/station_command_line.h"

namespace kvx {
namespace {

struct OptionRow {
  Option option;
  // The station's options are named as the station declares them.
  OptionName name;
  // Read as Latin-1. A %1 in it is filled only in a row that defaults to the answer time.
  const char* help;
  const char* default_value;  // none: nullptr
  // --timeout: its default, and the %1 of its help, is the timings' answer
  // time.
  bool defaults_to_answer_time = false;
};

// A new option needs its enumerator before kEnd and its row at the same place here. The last part
// of a name is the value's name, null for a switch, and FindValueFault tells the two apart by it.
constexpr std::array kOptionRows{
    OptionRow{Option::kPort, NameOf(StationOption::kPort),
              "The serial port, or tcp://HOST:PORT or rfc2217://HOST:PORT for one served over the network (repeat it "
              "for flash).",
              nullptr},
    OptionRow{Option::kAddress, NameOf(StationOption::kAddress),
              "The unit's bus address, 1 to 255 (default 1); not for scan.", "1"},
    OptionRow{Option::kTimeout, NameOf(StationOption::kTimeout),
              "How long to wait for each answer (default %1); not for scan.", nullptr, true},
    OptionRow{Option::kJson,
              {nullptr, "json", nullptr},
              "One JSON object per result line, stable English codes; a failure is one JSON object on standard error.",
              nullptr},
    OptionRow{Option::kLang, {nullptr, "lang", "LANG"}, "The language of messages: en (default) or pl.", "en"},
    OptionRow{Option::kProgress,
              {nullptr, "progress", nullptr},
              "flash, scan, station: tell progress on standard error even when it is not a terminal.",
              nullptr},
    OptionRow{
        Option::kCodes, {nullptr, "codes", "C1,C2,C3"}, "write display: the three digit codes, 0 to 3 each.", nullptr},
    OptionRow{Option::kReadings,
              {nullptr, "readings", "N"},
              "monitor: stop after this many readings (at least 1; without it, at Ctrl+C).",
              "0"},
    OptionRow{Option::kReport, NameOf(StationOption::kReport),
              "flash, station: append a JSON line per unit to this file.", nullptr},
    OptionRow{Option::kVerify,
              {nullptr, "verify", nullptr},
              "flash: read the unit's version before the update and again once it has restarted (once a second, for "
              "up to 10 s).",
              nullptr},
    OptionRow{Option::kExpectVersion, NameOf(StationOption::kExpectVersion),
              "flash --verify, station: the version the unit must run after the update, as 0.12; a unit that runs it "
              "already is not updated again.",
              nullptr},
    OptionRow{Option::kForce, NameOf(StationOption::kForce),
              "flash, station: with --expect-version, update a unit that already runs that version.", nullptr},
    OptionRow{Option::kCheck, NameOf(StationOption::kCheck),
              "station: after the read-back, the end-of-line check: 888 on the display, each LED green and red, each "
              "output on, then off, and the inputs read.",
              nullptr},
    OptionRow{Option::kInputsExpect, NameOf(StationOption::kInputsExpect),
              "station --check: the inputs the unit must read, as register 4 gives them (FAB 0x0100, input n bit "
              "n-1), e.g. 0x0181.",
              nullptr},
    OptionRow{
        Option::kWait, {nullptr, "wait", nullptr}, "reset: wait until the unit answers again (at most 10 s).", nullptr},
    OptionRow{Option::kCount, NameOf(StationOption::kCount), "station: end after this many units in all (at least 1).",
              nullptr},
    OptionRow{Option::kTrace,
              {nullptr, "trace", "FILE"},
              "Add every line of traffic, with its time, to this file (flash with several ports: the port after the "
              "time); not for ports.",
              nullptr},
    OptionRow{Option::kVerbose,
              {nullptr, "verbose", nullptr},
              "Tell on standard error whether each port was granted low latency.",
              nullptr},
    OptionRow{Option::kFrom, {nullptr, "from", "N"}, "scan: the first address (default 1).", "1"},
    OptionRow{Option::kTo, {nullptr, "to", "N"}, "scan: the last address (default 255).", "255"},
};

// Options[option] is the option's row: one row for every Option, in its
// order.
constexpr bool EachOptionHasItsRow() {
  // The size is compared first because the loop alone would pass a table whose last row is
  // missing; two rows swapped keep the size and fail in the loop.
  if (kOptionRows.size() != static_cast<size_t>(Option::kEnd)) return false;
  for (size_t n = 0; n < kOptionRows.size(); ++n) {
    if (kOptionRows[n].option != static_cast<Option>(n)) return false;
  }
  return true;
}
static_assert(EachOptionHasItsRow(), "kOptionRows holds one row per Option, in the enum's order");

}  // namespace

Options::Options(const Timings& timings) {
  const QString answer_time = QString::number(timings.answer_time.count());
  for (const OptionRow& row : kOptionRows) {
    QString help = QString::fromLatin1(row.help);
    // A null default becomes a null QString, so such an option reads as empty when it is not
    // given.
    QString default_value = QString::fromLatin1(row.default_value);
    if (row.defaults_to_answer_time) {
      // Help and default come from the same number, so the help cannot promise another wait than
      // the one used.
      help = help.arg(answer_time);
      default_value = answer_time;
    }
    all_.push_back(CommandLineOption(row.name, help, default_value));
  }
}

// p becomes -p, port becomes --port.
QString Dashed(const QString& option_name) { return (option_name.size() == 1 ? "-" : "--") + option_name; }

// Walks the arguments once, stepping over values. For flash --port COM3 --json=yes it skips flash,
// takes COM3 as the value of --port, then returns --json with missing false.
std::optional<ValueFault> FindValueFault(const QStringList& arguments, const QList<QCommandLineOption>& options) {
  // The pointer points into options and is null for a name not found there.
  const auto named = [&options](const QString& name) -> const QCommandLineOption* {
    for (const QCommandLineOption& option : options) {
      if (option.names().contains(name)) return &option;
    }
    return nullptr;
  };
  for (qsizetype n = 0; n < arguments.size(); ++n) {
    const QString& argument = arguments[n];
    // What follows -- is positional. A -- standing where a value is due does not get here, as the
    // step over the value skips it.
    if (argument == QLatin1String("--")) break;
    // A lone dash and an empty argument are positional too.
    if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) continue;
    const qsizetype assign = argument.indexOf(QLatin1Char('='));
    QString name;
    if (argument.startsWith(QLatin1String("--"))) {
      // In --lang=en the = is at 6, so four characters from 2 give lang; without = the length -1
      // takes the rest.
      name = argument.mid(2, assign < 0 ? -1 : assign - 2);
    } else {
      // -ap5: -a -p 5. The first letter that takes a value takes the rest
      // of the argument; one followed by = is given that value.
      bool value_follows = false;
      for (qsizetype at = 1; at < argument.size(); ++at) {
        name = argument.mid(at, 1);
        const QCommandLineOption* option = named(name);
        if (option == nullptr) continue;
        // True for -p5 and also for -p=5, where something follows the letter; false for a bare -p,
        // whose value is the next argument.
        value_follows = !option->valueName().isEmpty() && at + 1 < argument.size();
        if (!option->valueName().isEmpty() || argument.mid(at + 1, 1) == QLatin1String("=")) break;
      }
      // The value is inside this argument, so there is no fault and the next argument must not be
      // skipped.
      if (value_follows) continue;
    }
    // An unknown option is told before any value fault.
    const QCommandLineOption* option = named(name);
    if (option == nullptr) continue;
    const bool takes_value = !option->valueName().isEmpty();
    // A value can be missing only at the end of the line: in --port --json, --json is the port's
    // value. --port= passes as well, with an empty value.
    if (takes_value && assign < 0) {
      if (n + 1 == arguments.size()) return ValueFault{Dashed(name), true};
      ++n;  // its value, whatever it looks like
    } else if (!takes_value && assign >= 0) {
      return ValueFault{Dashed(name), false};
    }
  }
  // No value fault; ParseFailure then falls back on the parser's text.
  return std::nullopt;
}

}  // namespace kvx
