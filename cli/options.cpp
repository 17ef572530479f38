#include "cli/options.h"

#include <array>

namespace kvx {
namespace {

struct OptionRow {
  Option option;
  const char* short_name;  // none: nullptr
  const char* name;
  const char* help;
  const char* value_name;     // a switch: nullptr
  const char* default_value;  // none: nullptr
  // --timeout: its default, and the %1 of its help, is the timings' answer
  // time.
  bool defaults_to_answer_time = false;
};

constexpr std::array kOptionRows{
    OptionRow{Option::kPort, "p", "port",
              "The serial port, or tcp://HOST:PORT or rfc2217://HOST:PORT for one served over the network (repeat it "
              "for flash).",
              "PORT", nullptr},
    OptionRow{Option::kAddress, "a", "address", "The unit's bus address, 1 to 255 (default 1); not for scan.", "N",
              "1"},
    OptionRow{Option::kTimeout, "t", "timeout", "How long to wait for each answer (default %1); not for scan.", "MS",
              nullptr, true},
    OptionRow{Option::kJson, nullptr, "json",
              "One JSON object per result line, stable English codes; a failure is one JSON object on standard error.",
              nullptr, nullptr},
    OptionRow{Option::kLang, nullptr, "lang", "The language of messages: en (default) or pl.", "LANG", "en"},
    OptionRow{Option::kProgress, nullptr, "progress",
              "flash, scan, station: tell progress on standard error even when it is not a terminal.", nullptr,
              nullptr},
    OptionRow{Option::kCodes, nullptr, "codes", "write display: the three digit codes, 0 to 3 each.", "C1,C2,C3",
              nullptr},
    OptionRow{Option::kReadings, nullptr, "readings",
              "monitor: stop after this many readings (at least 1; without it, at Ctrl+C).", "N", "0"},
    OptionRow{Option::kReport, nullptr, "report", "flash, station: append a JSON line per unit to this file.", "FILE",
              nullptr},
    OptionRow{Option::kVerify, nullptr, "verify",
              "flash: read the unit's version before the update and again once it has restarted (once a second, for "
              "up to 10 s).",
              nullptr, nullptr},
    OptionRow{Option::kExpectVersion, nullptr, "expect-version",
              "flash --verify, station: the version the unit must run after the update, as 0.12; a unit that runs it "
              "already is not updated again.",
              "X.YY", nullptr},
    OptionRow{Option::kForce, nullptr, "force",
              "flash, station: with --expect-version, update a unit that already runs that version.", nullptr, nullptr},
    OptionRow{Option::kCheck, nullptr, "check",
              "station: after the read-back, the end-of-line check: 888 on the display, each LED green and red, each "
              "output on, then off, and the inputs read.",
              nullptr, nullptr},
    OptionRow{Option::kInputsExpect, nullptr, "inputs-expect",
              "station --check: the inputs the unit must read, as register 4 gives them (FAB 0x0100, input n bit "
              "n-1), e.g. 0x0181.",
              "WORD", nullptr},
    OptionRow{Option::kWait, nullptr, "wait", "reset: wait until the unit answers again (at most 10 s).", nullptr,
              nullptr},
    OptionRow{Option::kCount, nullptr, "count", "station: end after this many units in all (at least 1).", "N",
              nullptr},
    OptionRow{Option::kTrace, nullptr, "trace",
              "Add every line of traffic, with its time, to this file (flash with several ports: the port after the "
              "time); not for ports.",
              "FILE", nullptr},
    OptionRow{Option::kVerbose, nullptr, "verbose", "Tell on standard error whether each port was granted low latency.",
              nullptr, nullptr},
    OptionRow{Option::kFrom, nullptr, "from", "scan: the first address (default 1).", "N", "1"},
    OptionRow{Option::kTo, nullptr, "to", "scan: the last address (default 255).", "N", "255"},
};

// Options[option] is the option's row: one row for every Option, in its
// order.
constexpr bool EachOptionHasItsRow() {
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
    QStringList names{QString::fromLatin1(row.name)};
    if (row.short_name != nullptr) names.prepend(QString::fromLatin1(row.short_name));
    QString help = QString::fromLatin1(row.help);
    QString default_value = QString::fromLatin1(row.default_value);
    if (row.defaults_to_answer_time) {
      help = help.arg(answer_time);
      default_value = answer_time;
    }
    all_.emplace_back(names, help, QString::fromLatin1(row.value_name), default_value);
  }
}

QString Dashed(const QString& option_name) { return (option_name.size() == 1 ? "-" : "--") + option_name; }

std::optional<ValueFault> FindValueFault(const QStringList& arguments, const QList<QCommandLineOption>& options) {
  const auto named = [&options](const QString& name) -> const QCommandLineOption* {
    for (const QCommandLineOption& option : options) {
      if (option.names().contains(name)) return &option;
    }
    return nullptr;
  };
  for (qsizetype n = 0; n < arguments.size(); ++n) {
    const QString& argument = arguments[n];
    if (argument == QLatin1String("--")) break;
    if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-'))) continue;
    const qsizetype assign = argument.indexOf(QLatin1Char('='));
    QString name;
    if (argument.startsWith(QLatin1String("--"))) {
      name = argument.mid(2, assign < 0 ? -1 : assign - 2);
    } else {
      // -ap5: -a -p 5. The first letter that takes a value takes the rest
      // of the argument; one followed by = is given that value.
      bool value_follows = false;
      for (qsizetype at = 1; at < argument.size(); ++at) {
        name = argument.mid(at, 1);
        const QCommandLineOption* option = named(name);
        if (option == nullptr) continue;
        value_follows = !option->valueName().isEmpty() && at + 1 < argument.size();
        if (!option->valueName().isEmpty() || argument.mid(at + 1, 1) == QLatin1String("=")) break;
      }
      if (value_follows) continue;
    }
    // An unknown option is told before any value fault.
    const QCommandLineOption* option = named(name);
    if (option == nullptr) continue;
    const bool takes_value = !option->valueName().isEmpty();
    if (takes_value && assign < 0) {
      if (n + 1 == arguments.size()) return ValueFault{Dashed(name), true};
      ++n;  // its value, whatever it looks like
    } else if (!takes_value && assign >= 0) {
      return ValueFault{Dashed(name), false};
    }
  }
  return std::nullopt;
}

}  // namespace kvx
