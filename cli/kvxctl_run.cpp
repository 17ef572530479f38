/*
 * Turns an argument list into one started command and, in the end, one exit code. RunKvxctl makes
 * a KvxctlRun, whose constructor settles output format and language from the raw arguments, and
 * then Start parses them, checks them and hands a CommandCall to the command's entry in the table.
 * The checks report trouble by throwing; Start turns what is thrown into a failed run, so a check
 * that returns has passed. The run may be over when Start returns, or may go on in the event loop
 * with the KvxctlRun kept alive.
 */
#include "cli/kvxctl_run.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "cli/cli_failure.h"
#include "cli/command_table.h"
#include "cli/language.h"
#include "cli/names.h"
#include "cli/option_scope.h"
#include "cli/options.h"
#include "cli/trace.h"
#include "station/station_arguments.h"

namespace kvx {
namespace {

const char* const kExitCodes = R"(

Exit codes:
  0    done
  1    the unit answered with an error or refused the update
  2    bad usage or a bad file
  3    no answer
  4    the port could not be opened, or was lost
  130  broken off by a second Ctrl+C or SIGTERM (flash, station))";

// Tells one fault, in a fixed order: an unknown name first, because FindValueFault passes over
// names it does not know. With --bogus --json=yes the complaint is about --bogus.
[[noreturn]] void ParseFailure(const QCommandLineParser& parser, const QStringList& arguments,
                               const QList<QCommandLineOption>& options) {
  const QStringList unknown = parser.unknownOptionNames();
  if (!unknown.isEmpty()) {
    throw CliFailure(
        kExitUsage, error_code::kUnknownOption,
        QCoreApplication::translate("kvxctl", "unknown option '%1'; see kvxctl --help").arg(Dashed(unknown.front())));
  }
  if (const std::optional<ValueFault> fault = FindValueFault(arguments, options)) {
    BadUsage(fault->missing ? QCoreApplication::translate("kvxctl", "option '%1' needs a value").arg(fault->option)
                            : QCoreApplication::translate("kvxctl", "option '%1' takes no value").arg(fault->option));
  }
  // Last resort, in the parser's own words, for a refusal that neither search above explains.
  BadUsage(parser.errorText());
}

const Command& CommandGiven(const QStringList& positional) {
  // value(0) is empty for an empty list, so no words at all and an empty first word both count as
  // no command.
  const QString given = positional.value(0);
  if (given.isEmpty()) BadUsage(QCoreApplication::translate("kvxctl", "no command given; see kvxctl --help"));
  const Command* command = CommandNamed(given);
  if (command == nullptr) {
    throw CliFailure(kExitUsage, error_code::kUnknownCommand,
                     QCoreApplication::translate("kvxctl", "unknown command '%1'; see kvxctl --help").arg(given));
  }
  return *command;
}

// Expects RefuseOptionsOutOfScope to have run. The combinations are checked before values are
// converted, so a missing companion option is told before a malformed value.
VerifyOptions VerifyGiven(const GivenOptions& options, const Command& command) {
  // station always verifies; flash only when asked.
  if (options.Given(Option::kExpectVersion) && !options.Given(Option::kVerify) && command.Takes(Option::kVerify)) {
    // Whether the command takes --verify tells the two cases apart: flash --expect-version 0.12
    // stops here, while a command without that switch goes on.
    BadUsage(QCoreApplication::translate("kvxctl", "--expect-version needs --verify"));
  }
  CheckForce(options.Given(Option::kForce), options.Given(Option::kExpectVersion));
  CheckInputsExpect(options.Given(Option::kInputsExpect), options.Given(Option::kCheck));
  VerifyOptions verifying;
  verifying.verify = options.Given(Option::kVerify);
  verifying.force = options.Given(Option::kForce);
  verifying.check = options.Given(Option::kCheck);
  // Set only when typed, so an expectation that was not given stays as VerifyOptions makes it and
  // is not parsed from an empty string.
  if (options.Given(Option::kInputsExpect)) {
    verifying.expected_inputs = InputsArgument(options.Value(Option::kInputsExpect));
  }
  if (options.Given(Option::kExpectVersion)) {
    verifying.expected_version = ExpectedVersionArgument(options.Value(Option::kExpectVersion));
  }
  return verifying;
}

QStringList PortsGiven(const GivenOptions& options, const Command& command) {
  QStringList ports = CheckedPorts(options.Values(Option::kPort));
  if (ports.size() > 1 && !command.several_ports) {
    BadUsage(QCoreApplication::translate("kvxctl", "only flash and station take more than one --port"));
  }
  return ports;
}

// ports must hold at least one entry, as front() on an empty list is undefined. Address and
// timeout need no test for being given: their options carry defaults.
UnitOptions UnitGiven(CliRun& run, Output& out, const GivenOptions& options, const QStringList& ports,
                      const QStringList& arguments, const Timings& timings) {
  UnitOptions unit;
  unit.port = ports.front();
  unit.address = AddressArgument(options.Value(Option::kAddress));
  unit.timeout = TimeoutArgument(options.Value(Option::kTimeout));
  unit.timings = timings;
  // Holds out by reference, so the output must outlive this unit and its copies; KvxctlRun
  // declares out_ before run_ for such uses.
  if (options.Given(Option::kVerbose)) unit.remark = [&out](const QString& text) { out.Remark(text); };
  if (options.Given(Option::kTrace)) {
    unit.trace = OpenTrace(run, options.Value(Option::kTrace), ports, arguments);
    unit.trace_words = TraceWords();
  }
  return unit;
}

}  // namespace

// Only the exact argument --json switches the format, so the complaint about --json=yes is plain
// text. The program's name is put in front because LanguageArgument starts at index 1. An unknown
// language falls back to English here and is refused later, in StartCommand.
KvxctlRun::KvxctlRun(const QStringList& arguments, const CliStreams& streams)
    : out_(arguments.contains(QStringLiteral("--json")), streams),
      run_(out_, [this](int exit_code) { emit Finished(exit_code); }) {
  // Looked for before the arguments are parsed: a complaint about them is
  // already in the language, and under --json, asked for.
  UseLanguage(LanguageNamed(LanguageArgument(QStringList{"kvxctl"} + arguments)).value_or(Language::kEnglish),
              translators_);
}

KvxctlRun::~KvxctlRun() = default;

void KvxctlRun::Start(const QStringList& arguments, const Timings& timings) {
  // No port is known yet, so failures of the parsing and the checks carry none.
  if (const std::optional<CliFailure> failure = CliFailureFrom({}, [&] { StartCommand(arguments, timings); })) {
    run_.Fail(*failure);
  }
}

void KvxctlRun::StartCommand(const QStringList& arguments, const Timings& timings) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("The KVX unit from the command line. Commands and the words they take are matched in any "
                     "case.\n\nCommands:\n") +
      CommandsUsage() + QString::fromLatin1(kExitCodes));
  // Gathers what the parser knows, --help and --version included; without those two,
  // FindValueFault would pass over --help=yes as an unknown name.
  QList<QCommandLineOption> known{parser.addHelpOption(), parser.addVersionOption()};
  parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do; see the commands above."));
  const Options options(timings);
  const QList<QCommandLineOption> own(options.all().begin(), options.all().end());
  parser.addOptions(own);
  known.append(own);
  // QCommandLineParser takes the first entry for the program's name and skips it, hence the name
  // in front.
  if (!parser.parse(QStringList{QStringLiteral("kvxctl")} + arguments)) ParseFailure(parser, arguments, known);
  // Answered before a command is looked for, so --help works alone; it comes after parsing, so a
  // faulty option beside it is still refused.
  if (parser.isSet(QStringLiteral("help"))) {
    out_.Text(parser.helpText());
    run_.Succeed();
    return;
  }
  if (parser.isSet(QStringLiteral("version"))) {
    out_.Text(QStringLiteral("kvxctl %1\n").arg(QCoreApplication::applicationVersion()));
    run_.Succeed();
    return;
  }

  const GivenOptions given(parser, options);
  const QStringList positional = parser.positionalArguments();
  const Command& command = CommandGiven(positional);
  // An untyped --lang reads as its default, en. With --lang de the run already speaks English, and
  // this ends it.
  if (!LanguageNamed(given.Value(Option::kLang))) {
    BadUsage(QCoreApplication::translate("kvxctl", "--lang takes en or pl, not '%1'").arg(given.Value(Option::kLang)));
  }
  out_.ShowProgress(given.Given(Option::kProgress));
  // Comes before VerifyGiven, so an option foreign to the command is told as such and not as
  // lacking its companion.
  RefuseOptionsOutOfScope(given, command);
  const VerifyOptions verify = VerifyGiven(given, command);
  QStringList ports;
  UnitOptions unit;
  // For a command without --port, ports stays empty and unit keeps its defaults; UnitGiven could
  // not be called with that empty list.
  if (command.Takes(Option::kPort)) {
    ports = PortsGiven(given, command);
    unit = UnitGiven(run_, out_, given, ports, arguments, timings);
  }
  const QStringList args = positional.mid(1);
  // Both bounds are inclusive and leave out the command's own word.
  if (args.size() < command.least_args || args.size() > command.most_args) {
    BadUsage(QCoreApplication::translate("kvxctl", "wrong number of arguments for %1; see kvxctl --help")
                 .arg(QString::fromLatin1(command.name)));
  }
  // given refers to the local parser and options, so a command that goes on after start returns
  // must take the values it needs out of it first.
  const CommandCall call{run_, out_, args, given, unit, ports, verify};
  // Caught here and not left to Start, so that a failure to start is told with the unit's port.
  if (const std::optional<CliFailure> failure = CliFailureFrom(unit.port, [&] { command.start(call); })) {
    run_.Fail(*failure);
  }
}

// Finished may be emitted inside Start, before the caller can connect to it, so the caller must
// ask finished() first, as main does.
std::unique_ptr<KvxctlRun> RunKvxctl(const QStringList& arguments, const Timings& timings, const CliStreams& streams) {
  auto run = std::make_unique<KvxctlRun>(arguments, streams);
  run->Start(arguments, timings);
  return run;
}

}  // namespace kvx
