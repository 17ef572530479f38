/*
 * Turns the command line into a SimOptions and holds the help text that describes it. One loop
 * walks the arguments, splits off a value given with "=", and matches the option name against a
 * chain of comparisons. Unit settings land in options.state and line faults in options.faults,
 * both filled in place over their defaults. Numbers go through NumberIn, which holds the range,
 * while byte strings and split lists have helpers here. Bad input ends the parse with
 * std::invalid_argument, so a caller gets a complete set of options or none.
 */
#include "sim/sim_options.h"

#include <cctype>
#include <stdexcept>

#include "sim/input_commands.h"
#include "sim/number_text.h"

namespace kvx::sim {
namespace {

// Builds the message in the same "--option: reason" form that NumberIn uses, so both kinds of
// error read alike to the user. Being [[noreturn]], it lets callers carry on after the check
// without an else branch.
[[noreturn]] void Refuse(std::string_view option, std::string_view why) {
  throw std::invalid_argument(std::string(option) + ": " + std::string(why));
}

// Separators are dropped before the digits are paired, so they need not fall between bytes: "FF
// 00", "FF:00" and "F,F00" all give the two bytes FF 00. A "0x" prefix is refused, since x is no
// hex digit.
Bytes HexBytes(std::string_view option, std::string_view text) {
  Bytes out;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == ':') continue;
    // The cast matters: std::isxdigit is undefined for a negative char, which a non-ASCII byte can
    // be where char is signed.
    if (!std::isxdigit(static_cast<unsigned char>(c))) Refuse(option, "hex digits only");
    digits += c;
  }
  // An empty value, or one of separators alone, is refused here too, so the result has at least
  // one byte.
  if (digits.empty() || digits.size() % 2 != 0) Refuse(option, "give whole bytes, e.g. FF00");
  for (size_t i = 0; i < digits.size(); i += 2) {
    // std::stoul cannot throw here: each pair was checked to be hex digits, and two of them give
    // at most 0xFF, which fits the cast.
    out.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  }
  return out;
}

// Anything but the two words is read as a comma-separated list of byte counts. "3,8" first stores
// 3 and leaves "8", then finds no comma, stores 8 and leaves nothing, which ends the loop.
void Split(std::string_view option, std::string_view text, Faults& faults) {
  if (text == "random") {
    faults.split = SplitMode::kRandom;
  } else if (text == "bytes") {
    faults.split = SplitMode::kOneByte;
  } else {
    faults.split = SplitMode::kCutPoints;
    // When the option is given twice, the later list replaces the earlier one instead of being
    // appended to it.
    faults.cut_after.clear();
    while (!text.empty()) {
      const size_t comma = text.find(',');
      // Without a comma, find gives npos, and substr(0, npos) takes the whole rest as the last
      // number.
      faults.cut_after.push_back(NumberIn(option, text.substr(0, comma), 1, 255));
      // The npos case needs its own branch: npos + 1 wraps to 0, so substr would return the same
      // text again and the loop would not end.
      text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
  }
}

}  // namespace

// Options are applied in order, so a single-valued option given twice keeps its last value. The
// text values are copied into strings, so the result does not depend on args staying alive.
SimOptions ParseSimOptions(std::span<const std::string_view> args) {
  using std::chrono::microseconds;
  using std::chrono::milliseconds;
  SimOptions options;
  Faults& faults = options.faults;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view option = args[i];
    std::string_view value;
    // Tells "--link=" (a value given, but empty) from "--link" (the value is the next argument).
    // An empty value alone could not show the difference.
    bool has_value = false;
    // Only long options are split at "=", so "-v=1" stays whole and ends as an unknown option. The
    // first "=" counts: "--link=/tmp/a=b" gives the path "/tmp/a=b".
    if (const size_t equals = option.find('='); option.starts_with("--") && equals != option.npos) {
      // The value must be cut out before option is shortened, because both are taken from the same
      // view.
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
      has_value = true;
    }
    // Call it at most once per option: without "=" it advances i, so that the loop steps over the
    // value. For "--delay-ms 50" at index 0 it returns args[1], and the loop goes on at index 2.
    // The next argument is taken even when it starts with "--".
    auto take_value = [&]() -> std::string_view {
      if (has_value) return value;
      if (i + 1 >= args.size()) Refuse(option, "needs a value");
      return args[++i];
    };
    // Flags call this first, so that "--echo=1" is refused and not taken as a plain "--echo".
    auto no_value = [&] {
      if (has_value) Refuse(option, "takes no value");
    };
    if (option == "--help" || option == "-h") {
      no_value();
      // Parsing goes on after --help and --version, so a bad argument later on the line still
      // throws.
      options.help = true;
    } else if (option == "--version") {
      no_value();
      options.version = true;
    } else if (option == "--verbose" || option == "-v") {
      no_value();
      options.verbose = true;
    } else if (option == "--link") {
      options.link_path = take_value();
      if (options.link_path.empty()) Refuse(option, "needs a path");
    } else if (option == "--image-out") {
      options.image_out = take_value();
      if (options.image_out.empty()) Refuse(option, "needs a path");
    } else if (option == "--address") {
      // The range given to NumberIn is what makes the narrowing cast lossless, here and in the
      // branches below. Widen one only together with its field's type.
      options.state.address = static_cast<uint8_t>(NumberIn(option, take_value(), 1, 255));
    } else if (option == "--firmware-version") {
      options.state.firmware_version = static_cast<uint8_t>(NumberIn(option, take_value(), 0, 255));
    } else if (option == "--inputs") {
      options.state.inputs = static_cast<uint16_t>(NumberIn(option, take_value(), 0, 0xFFFF));
    } else if (option == "--inputs-pattern") {
      const std::string_view name = take_value();
      options.inputs_pattern = InputsPattern::KindNamed(name);
      // KindNamed gives an empty optional for a name it does not know, so the field is set when
      // parsing succeeds with this option.
      if (!options.inputs_pattern) Refuse(option, "'" + std::string(name) + "' is no pattern: say walk or count");
    } else if (option == "--inputs-every") {
      // A period starts at 1 ms, whereas the delays below accept 0. The upper bound is one hour.
      options.inputs_every = milliseconds(NumberIn(option, take_value(), 1, 3'600'000));
    } else if (option == "--listen-ms") {
      options.listen_time = milliseconds(NumberIn(option, take_value(), 1, 3'600'000));
    } else if (option == "--delay-ms") {
      faults.answer_delay = milliseconds(NumberIn(option, take_value(), 0, 600'000));
    } else if (option == "--split") {
      Split(option, take_value(), faults);
    } else if (option == "--split-seed") {
      faults.split_seed = static_cast<uint32_t>(NumberIn(option, take_value(), 0, UINT32_MAX));
    } else if (option == "--gap-ms") {
      faults.chunk_gap = milliseconds(NumberIn(option, take_value(), 0, 600'000));
    } else if (option == "--drop-ack") {
      faults.drop_every_nth_ack = static_cast<unsigned>(NumberIn(option, take_value(), 1, 1'000'000));
    } else if (option == "--noise") {
      faults.noise_before_answer = HexBytes(option, take_value());
    } else if (option == "--line-speed") {
      no_value();
      faults.line_speed = true;
    } else if (option == "--silent-from") {
      // Frames are counted from 1, as the usage text says, so 0 is refused for the options that
      // pick a frame.
      faults.silent_from_frame = NumberIn(option, take_value(), 1, UINT64_MAX);
    } else if (option == "--hang-up-at") {
      faults.hang_up_at_frame = NumberIn(option, take_value(), 1, UINT64_MAX);
    } else if (option == "--late-block") {
      faults.late_answer_to_data_frame = NumberIn(option, take_value(), 1, UINT64_MAX);
    } else if (option == "--late-block-ms") {
      faults.late_answer_delay = milliseconds(NumberIn(option, take_value(), 0, 600'000));
    } else if (option == "--lose-block") {
      faults.lost_data_frame = NumberIn(option, take_value(), 1, UINT64_MAX);
    } else if (option == "--bad-sum-block") {
      faults.bad_sum_data_frame = NumberIn(option, take_value(), 1, UINT64_MAX);
    } else if (option == "--silent-after-update") {
      no_value();
      faults.silent_after_update = true;
    } else if (option == "--version-after-update") {
      faults.version_after_update = static_cast<uint8_t>(NumberIn(option, take_value(), 0, 255));
    } else if (option == "--noise-after") {
      faults.noise_after_answer = HexBytes(option, take_value());
    } else if (option == "--echo") {
      no_value();
      faults.echo = true;
    } else if (option == "--answer-from") {
      // Unlike --address, this accepts 0 as well.
      faults.answer_from_address = static_cast<uint8_t>(NumberIn(option, take_value(), 0, 255));
    } else if (option == "--bad-crc") {
      no_value();
      faults.bad_crc = true;
    } else if (option == "--cut-short") {
      faults.cut_short_after = NumberIn(option, take_value(), 1, 254);
    } else if (option == "--mismatch") {
      no_value();
      faults.mismatch = true;
    } else if (option == "--faults-after-update") {
      no_value();
      faults.answer_faults_after_update = true;
    } else {
      // Stray words without dashes end here too. A value after "=" is already cut off, so
      // "--foo=3" is reported as "--foo".
      Refuse(option, "unknown option");
    }
  }
  return options;
}

// The defaults and ranges in this text are written by hand, so a change in UnitState or in the
// parser must be repeated here: "default 12", for one, is UnitState::firmware_version. The blank
// line at the end separates the options from the input commands appended after it.
std::string SimUsage() {
  return std::string(R"(Usage: kvx-sim [OPTION]...
A virtual KVX unit on a pseudo-terminal: a Modbus RTU unit (functions 3 and 16,
registers 1 to 7 and 100) whose reset starts its bootloader. Prints the port to
open and serves it until Ctrl+C.

The line:
  --link PATH            also make PATH a symbolic link to the port
  --image-out PATH       write each firmware image received to PATH
  -v, --verbose          print one line for each frame received and sent
  -h, --help             print this help and exit
  --version              print the version (the same as kvx's and kvxctl's)
                         and exit

The unit:
  --address N            bus address, 1 to 255 (default 1)
  --firmware-version N   version byte of register 100 (default 12, shown 0.12)
  --inputs WORD          register 4: FAB high byte, inputs 1-8 low (e.g. 0x0181)
  --inputs-pattern walk|count
                         let the inputs change by themselves: walk, one input
                         at a time; count, IN1 to IN8 and FAB counting in binary
  --inputs-every MS      a step of the pattern every MS milliseconds (1000)
  --listen-ms MS         how long the bootloader listens (default 3000)

Faults (all off by default):
  --delay-ms MS          answer MS milliseconds late
  --split random|bytes|N[,N...]
                         split every answer: random sizes, one byte at a time,
                         or after the given byte counts
  --split-seed N         seed of the random sizes (default 1)
  --gap-ms MS            pause between pieces of an answer (default 1)
  --drop-ack N           lose every Nth bootloader acknowledgement
  --noise HEX            send these bytes before every answer, the
                         bootloader's "!" included (e.g. FF00, or 01 like
                         the unit's address)
  --noise-after HEX      send these bytes right after every answer, the
                         "!" included
  --answer-from N        give Modbus answers the address N, not the unit's
  --bad-crc              damage the CRC of every Modbus answer
  --cut-short N          send only the first N bytes of every Modbus answer
  --mismatch             answer every request with a frame that does not fit
                         it: a read with one register more, a write with the
                         next register's echo
  --faults-after-update  start --answer-from, --bad-crc, --cut-short and
                         --mismatch once an update is complete
  --echo                 give back every byte the tool writes before the
                         answer, as an RS-485 adapter that hears itself does
  --line-speed           take and send bytes no faster than 115200 baud
  --silent-from N        from the Nth frame on, obey but answer nothing
  --hang-up-at N         close the line on the Nth frame, like an unplugged
                         adapter, and exit
  --late-block N         hold the answer to the Nth bootloader data frame on
                         the line; answers to later frames overtake it
  --late-block-ms MS     how long it is held (default 1500)
  --lose-block N         lose the Nth bootloader data frame on the line: it is
                         neither stored nor answered
  --bad-sum-block N      damage the sum of the Nth bootloader data frame: the
                         unit refuses it without an answer
  --silent-after-update  once an update is complete, answer nothing more, as a
                         unit that never comes back from its bootloader
  --version-after-update N
                         once an update is complete, give version byte N

Numbers may be decimal or 0x hex. Frames are counted from 1; bootloader data
frames are counted apart, resent copies included.
Example: kvx-sim --link /tmp/kvx --verbose --delay-ms 50 --split bytes

)") + InputCommandsUsage();
}

}  // namespace kvx::sim
