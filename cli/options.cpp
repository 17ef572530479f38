/*
 * Builds the table of options that the parser takes and that GivenOptions looks up by Option. An
 * entry holds its names, its help text and, if it takes a value, the value's name and perhaps a
 * default; without a value name it is a plain switch. Position is the only link between an entry
 * and its enum value, so both lists must change together.
 */
#include "cli/options.h"

namespace kvx {

Options::Options(const Timings& timings) {
  // One number feeds both the help text and the parser's default, so the two cannot differ.
  const QString answer_time = QString::number(timings.answer_time.count());
  // Short name first, long name last: RefuseOptionsOutOfScope takes the last one for its message.
  all_.emplace_back(
      QStringList{"p", "port"},
      "The serial port, or tcp://HOST:PORT or rfc2217://HOST:PORT for one served over the network (repeat it for "
      "flash).",
      "PORT");
  all_.emplace_back(QStringList{"a", "address"}, "The unit's bus address, 1 to 255 (default 1); not for scan.", "N",
                    "1");
  all_.emplace_back(QStringList{"t", "timeout"},
                    "How long to wait for each answer (default " + answer_time + "); not for scan.", "MS", answer_time);
  all_.emplace_back(
      "json", "One JSON object per result line, stable English codes; a failure is one JSON object on standard error.");
  all_.emplace_back("lang", "The language of messages: en (default) or pl.", "LANG", "en");
  all_.emplace_back("progress",
                    "flash, scan, station: tell progress on standard error even when it is not a terminal.");
  all_.emplace_back("codes", "write display: the three digit codes, 0 to 3 each.", "C1,C2,C3");
  // When it is not given, Value returns "0", which is below the least count the help allows.
  all_.emplace_back("readings", "monitor: stop after this many readings (at least 1; without it, at Ctrl+C).", "N",
                    "0");
  all_.emplace_back("report", "flash, station: append a JSON line per unit to this file.", "FILE");
  all_.emplace_back(
      "verify",
      "flash: read the unit's version before the update and again once it has restarted (once a second, for up to "
      "10 s).");
  all_.emplace_back("expect-version",
                    "flash --verify, station: the version the unit must run after the update, as 0.12; a unit that "
                    "runs it already is not updated again.",
                    "X.YY");
  all_.emplace_back("force", "flash, station: with --expect-version, update a unit that already runs that version.");
  all_.emplace_back("check",
                    "station: after the read-back, the end-of-line check: 888 on the display, each LED green and red, "
                    "each output on, then off, and the inputs read.");
  all_.emplace_back("inputs-expect",
                    "station --check: the inputs the unit must read, as register 4 gives them (FAB 0x0100, input n "
                    "bit n-1), e.g. 0x0181.",
                    "WORD");
  all_.emplace_back("wait", "reset: wait until the unit answers again (at most 10 s).");
  // No default here: Value is empty when the option is absent, and Given tells whether it was
  // there.
  all_.emplace_back("count", "station: end after this many units in all (at least 1).", "N");
  all_.emplace_back(
      "trace",
      "Add every line of traffic, with its time, to this file (flash with several ports: the port after the time); "
      "not for ports.",
      "FILE");
  all_.emplace_back("verbose", "Tell on standard error whether each port was granted low latency.");
  // Defaults are text like typed values; whoever calls Value has to turn them into numbers and
  // check their range.
  all_.emplace_back("from", "scan: the first address (default 1).", "N", "1");
  all_.emplace_back("to", "scan: the last address (default 255).", "N", "255");
}

// One character makes a short name with one dash, anything else gets two.
QString Dashed(const QString& option_name) { return (option_name.size() == 1 ? "-" : "--") + option_name; }

}  // namespace kvx
