#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "session/timings.h"

namespace kvx {

// kvxctl's options, in the order --help lists them (after --help and
// --version); each has its row in options.cpp's table, in the same order.
enum class Option {
  kPort,
  kAddress,
  kTimeout,
  kJson,
  kLang,
  kProgress,
  kCodes,
  kReadings,
  kReport,
  kVerify,
  kExpectVersion,
  kForce,
  kCheck,
  kInputsExpect,
  kWait,
  kCount,
  kTrace,
  kVerbose,
  kFrom,
  kTo,
  kEnd,  // not an option: how many there are
};

// The options as the parser takes them, one per Option in its order; the
// default answer time is the timings'.
class Options {
 public:
  explicit Options(const Timings& timings);

  const std::vector<QCommandLineOption>& all() const { return all_; }
  const QCommandLineOption& operator[](Option option) const { return all_[static_cast<size_t>(option)]; }

 private:
  std::vector<QCommandLineOption> all_;
};

// The options given on one command line.
class GivenOptions {
 public:
  GivenOptions(const QCommandLineParser& parser, const Options& options) : parser_(parser), options_(options) {}

  bool Given(Option option) const { return parser_.isSet(options_[option]); }
  // Its value, or its default.
  QString Value(Option option) const { return parser_.value(options_[option]); }
  QStringList Values(Option option) const { return parser_.values(options_[option]); }
  const Options& options() const { return options_; }
  const QCommandLineParser& parser() const { return parser_; }

 private:
  const QCommandLineParser& parser_;
  const Options& options_;
};

// The option as it is typed: -p, --port.
QString Dashed(const QString& option_name);

// An option typed without the value it takes (it ends the command line), or
// with one it does not take (--json=yes).
struct ValueFault {
  QString option;  // dashed
  bool missing;    // else a value given to a switch
};

// The first value fault in the arguments (the program's name left out),
// found as QCommandLineParser finds it, compacted short options included.
// Decided from the options themselves: the parser's own words change with
// Qt's version and language.
std::optional<ValueFault> FindValueFault(const QStringList& arguments, const QList<QCommandLineOption>& options);

}  // namespace kvx
