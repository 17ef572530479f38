#include "cli/commands.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/line_statistics_result.h"
#include "cli/names.h"
#include "cli/output.h"
#include "cli/stop_request.h"
#include "locale/unit_texts.h"
#include "registers/unit_answer.h"
#include "session/guarded.h"
#include "session/port_list.h"
#include "session/unit_presence.h"
#include "station/unit_link.h"

namespace kvx {
namespace {

// A reading as a line of text and as JSON fields.
struct Shown {
  QString text;
  // Monitor compares this object, not the text, to tell whether a reading has changed.
  QJsonObject object;
};

QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// Ends a read whose answer lacks the part asked for, with the exit code of a refusal. It never
// returns, which is what lets Present and ReadOf dereference straight after their check.
[[noreturn]] void NoReading() {
  throw CliFailure(kExitRefused, error_code::kBadAnswer,
                   QCoreApplication::translate("kvxctl", "the unit's answer holds no reading"));
}

template <typename Reading>
Reading Present(const std::optional<Reading>& reading) {
  if (!reading) NoReading();
  return *reading;
}

// The reference points into the answer passed in, so it is good only as long as that answer lives.
const ReadAnswer& ReadOf(const UnitAnswer& answer) {
  const auto* read = std::get_if<ReadAnswer>(&answer);
  if (read == nullptr) NoReading();
  return *read;
}

// What a command asks of the unit: one of the model's verbs.
using Verb = std::function<UnitReply*(UnitModel&)>;

// The reply's answer goes to answered, as the link follows it; a CliFailure
// that answered throws (an answer that holds no reading) ends the run, as
// the link's own failures do.
void Follow(CliRun& run, UnitLink& link, UnitReply* reply, std::function<void(const UnitAnswer&)> answered) {
  link.Follow(reply, [&run, answered = std::move(answered)](const UnitAnswer& answer) {
    try {
      answered(answer);
    } catch (const CliFailure& failure) {
      run.Fail(failure);
    }
  });
}

// Asks the unit; "ok" once it has echoed the write.
void Write(CliRun& run, const UnitOptions& unit, const Verb& verb, Output& out) {
  UnitLink& link = run.Link(unit);
  Follow(run, link, verb(link.model()), [&run, &out](const UnitAnswer&) {
    out.Result(QStringLiteral("ok"), {{"result", "done"}});
    run.Succeed();
  });
}

// The text takes the number as DisplayNumberText words it, the JSON takes it raw. The codes are
// cast to int so that both show them as numbers, and the text lists them in the order WriteDisplay
// accepts.
Shown DisplayShown(const DisplayValue& display) {
  std::array<int, 3> codes{};
  // The target has room for three codes, so digit_codes must not hold more.
  std::transform(display.digit_codes.begin(), display.digit_codes.end(), codes.begin(),
                 [](DigitCode code) { return static_cast<int>(code); });
  return {QStringLiteral("display %1 codes %2,%3,%4")
              .arg(DisplayNumberText(display.number))
              .arg(codes[0])
              .arg(codes[1])
              .arg(codes[2]),
          {{"display", display.number}, {"codes", QJsonArray{codes[0], codes[1], codes[2]}}}};
}

// Puts one character per input in the text, in array order, and one boolean in the JSON: on, off,
// on gives "101" and [true, false, true].
Shown InputsShown(const InputStates& reading) {
  QString inputs;
  QJsonArray active;
  for (bool on : reading.input_active) {
    inputs += on ? QLatin1Char('1') : QLatin1Char('0');
    active.append(on);
  }
  return {QStringLiteral("fab %1 inputs %2").arg(OnOff(reading.fab_active), inputs),
          {{"fab", reading.fab_active}, {"inputs", active}}};
}

Shown LedsShown(const LedStates& reading) {
  QStringList states;
  for (uint8_t state : reading.led_state) states.append(LedStateCode(state));
  return {QStringLiteral("leds ") + states.join(QLatin1Char(',')), {{"leds", QJsonArray::fromStringList(states)}}};
}

// The JSON keys are the words SetOutputs takes on the command line; keep the two in step.
Shown OutputsShown(const OutputStates& reading) {
  return {QStringLiteral("pk1 %1 pk2 %2 12v %3").arg(OnOff(reading.pk1), OnOff(reading.pk2), OnOff(reading.v12)),
          {{"pk1", reading.pk1}, {"pk2", reading.pk2}, {"12v", reading.v12}}};
}

// The mode is told in three forms: its name in the text, its code in the JSON, and the bare number
// as mode_index.
Shown DeviceShown(const DeviceInfo& device) {
  const QString version = FirmwareVersionText(device.firmware_version);
  const int mode = device.mode_number;
  return {QStringLiteral("firmware %1 mode %2").arg(version, ModeName(mode)),
          {{"firmware", version}, {"mode", ModeCode(mode)}, {"mode_index", mode}}};
}

// Puts each part's text on its own line and merges the fields into one flat object. A key that
// occurs twice keeps the later value, so parts shown together must not share a key; the five that
// ReadAll joins do not.
Shown Joined(const std::vector<Shown>& parts) {
  Shown joined;
  QStringList lines;
  for (const Shown& part : parts) {
    lines.append(part.text);
    for (auto field = part.object.begin(); field != part.object.end(); ++field) {
      joined.object.insert(field.key(), field.value());
    }
  }
  joined.text = lines.join(QLatin1Char('\n'));
  return joined;
}

// Reads one part of the unit and prints what it shows.
void ReadOne(CliRun& run, UnitLink& link, const Verb& read, Output& out, std::function<Shown(const ReadAnswer&)> show) {
  Follow(run, link, read(link.model()), [&run, &out, show = std::move(show)](const UnitAnswer& answer) {
    const Shown shown = show(ReadOf(answer));
    out.Result(shown.text, shown.object);
    run.Succeed();
  });
}

// What the window reads at START; shown once the model holds the answers to
// all of it.
void ReadAll(CliRun& run, UnitLink& link, Output& out) {
  UnitModel& model = link.model();
  const std::vector<UnitReply*> replies = model.Refresh();
  // One request on the line at a time: the last one answered ends the reads.
  for (size_t n = 0; n + 1 < replies.size(); ++n) Follow(run, link, replies[n], [](const UnitAnswer&) {});
  Follow(run, link, replies.back(), [&run, &model, &out](const UnitAnswer&) {
    const Shown all = Joined({DisplayShown(Present(model.display())), LedsShown(Present(model.leds())),
                              OutputsShown(Present(model.outputs())), InputsShown(Present(model.inputs())),
                              DeviceShown(Present(model.device()))});
    out.Result(all.text, all.object);
    run.Succeed();
  });
}

}  // namespace

void ListPorts(Output& out) {
  const std::optional<std::vector<PortEntry>> ports = SystemPortList().List();
  if (!ports) return;
  for (const PortEntry& port : *ports) {
    out.Result(port.port_name + QLatin1Char('\t') + port.device_name,
               {{"port", port.port_name}, {"device", port.device_name}});
  }
}

void ReadCommand(CliRun& run, const UnitOptions& unit, const QString& what, Output& out) {
  // Checked before the link is asked for, so a misspelt word costs no exchange with the unit. The
  // last branch below relies on it: whatever matches no other word must be "all". A new word needs
  // an entry here and a branch there, or it would read everything.
  const std::array<const char*, 6> known = {"display", "inputs", "leds", "outputs", "device", "all"};
  if (std::none_of(known.begin(), known.end(), [&](const char* word) { return SameWord(what, word); })) {
    BadUsage(QCoreApplication::translate("kvxctl", "read what: display, inputs, leds, outputs, device or all, not '%1'")
                 .arg(what));
  }
  UnitLink& link = run.Link(unit);
  if (SameWord(what, "display")) {
    ReadOne(run, link, &UnitModel::ReadDisplay, out,
            [](const ReadAnswer& answer) { return DisplayShown(Present(answer.display)); });
  } else if (SameWord(what, "inputs")) {
    ReadOne(run, link, &UnitModel::ReadInputs, out,
            [](const ReadAnswer& answer) { return InputsShown(Present(answer.inputs)); });
  } else if (SameWord(what, "leds")) {
    ReadOne(run, link, &UnitModel::ReadLeds, out,
            [](const ReadAnswer& answer) { return LedsShown(Present(answer.leds)); });
  } else if (SameWord(what, "outputs")) {
    ReadOne(run, link, &UnitModel::ReadOutputs, out,
            [](const ReadAnswer& answer) { return OutputsShown(Present(answer.outputs)); });
  } else if (SameWord(what, "device")) {
    ReadOne(run, link, &UnitModel::ReadDevice, out,
            [](const ReadAnswer& answer) { return DeviceShown(Present(answer.device)); });
  } else {
    ReadAll(run, link, out);
  }
}

void WriteDisplay(CliRun& run, const UnitOptions& unit, const QString& number, const QString& codes, Output& out) {
  const int value = NumberArgument(number, 0, 1023, QCoreApplication::translate("kvxctl", "the number"));
  // Without --codes each of the three digits keeps kDigit.
  DigitCodes code{DigitCode::kDigit, DigitCode::kDigit, DigitCode::kDigit};
  if (!codes.isEmpty()) {
    const QStringList parts = codes.split(QLatin1Char(','));
    // Splitting keeps empty parts: "1,0" gives two and is refused here, while "1,0," gives three
    // and its empty last one goes to NumberArgument.
    if (parts.size() != 3) BadUsage(QCoreApplication::translate("kvxctl", "--codes takes three codes, e.g. 1,0,0"));
    for (size_t n = 0; n < code.size(); ++n) {
      // The bounds 0 and 3 are applied before the cast, so a number outside them does not become a
      // DigitCode.
      code[n] = static_cast<DigitCode>(
          NumberArgument(parts[static_cast<qsizetype>(n)], 0, 3, QCoreApplication::translate("kvxctl", "a code")));
    }
  }
  Write(
      run, unit, [value, code](UnitModel& model) { return model.WriteDisplay(value, code); }, out);
}

void SetLeds(CliRun& run, const UnitOptions& unit, const QString& states, Output& out) {
  const QStringList parts = states.split(QLatin1Char(','));
  // The write replaces the states of all eight LEDs, so each must be named, also those that stay
  // as they are.
  if (parts.size() != 8) {
    BadUsage(QCoreApplication::translate("kvxctl", "leds takes eight states, e.g. off,green,red,off,off,off,off,off"));
  }
  std::array<uint8_t, 8> led{};
  for (size_t n = 0; n < led.size(); ++n) {
    const QString& word = parts[static_cast<qsizetype>(n)];
    const std::optional<uint8_t> state = LedStateOf(word);
    // BadUsage does not return, so the dereference below is reached only with a state.
    if (!state) BadUsage(QCoreApplication::translate("kvxctl", "an LED is off, green or red, not '%1'").arg(word));
    led[n] = *state;
  }
  Write(
      run, unit,
      [led](UnitModel& model) {
        // WriteLeds takes no states of its own, so the model has to be given them first.
        model.ChangeLeds(LedStates{led});
        return model.WriteLeds();
      },
      out);
}

// Sets the three outputs as a whole: one that is not named is switched off. "pk1 12v" gives on,
// off, on, and an empty list switches all three off. Naming one twice changes nothing.
void SetOutputs(CliRun& run, const UnitOptions& unit, const QStringList& outputs, Output& out) {
  bool pk1 = false;
  bool pk2 = false;
  bool v12 = false;
  for (const QString& name : outputs) {
    if (SameWord(name, "pk1"))
      pk1 = true;
    else if (SameWord(name, "pk2"))
      pk2 = true;
    else if (SameWord(name, "12v"))
      v12 = true;
    else
      BadUsage(QCoreApplication::translate("kvxctl", "the outputs are pk1, pk2 and 12v, not '%1'").arg(name));
  }
  Write(
      run, unit,
      [outputs = OutputStates{pk1, pk2, v12}](UnitModel& model) {
        // As with the LEDs, the change goes into the model before the write that takes no
        // arguments.
        model.ChangeOutputs(outputs);
        return model.WriteOutputs();
      },
      out);
}

void SetMode(CliRun& run, const UnitOptions& unit, const QString& mode, Output& out) {
  const std::optional<UnitMode> chosen = ModeOf(mode);
  if (!chosen) {
    BadUsage(QCoreApplication::translate("kvxctl", "the mode is modbus, vacuum or dispenser, not '%1'").arg(mode));
  }
  // chosen holds a mode here, as BadUsage has thrown otherwise.
  Write(
      run, unit, [mode = *chosen](UnitModel& model) { return model.SetMode(mode); }, out);
}

void SetAddress(CliRun& run, const UnitOptions& unit, const QString& address, Output& out) {
  // Bounded before the number is narrowed to uint8_t below, so an oversized one is refused instead
  // of wrapping round to another address.
  const int value =
      NumberArgument(address, kFirstAddress, kLastAddress, QCoreApplication::translate("kvxctl", "the new address"));
  Write(
      run, unit, [value](UnitModel& model) { return model.MoveToAddress(BusAddress(static_cast<uint8_t>(value))); },
      out);
}

void ResetUnit(CliRun& run, const UnitOptions& unit, bool wait, Output& out) {
  if (!wait) {
    Write(run, unit, &UnitModel::Reset, out);
    return;
  }
  UnitLink& link = run.Link(unit);
  auto presence = std::make_shared<UnitPresence>(link.session(), link);
  run.Keep(presence);
  QObject::connect(presence.get(), &UnitPresence::Answered, &link, [&run, &out](const DeviceInfo& device) {
    const QString version = FirmwareVersionText(device.firmware_version);
    out.Result(QCoreApplication::translate("kvxctl", "ok, back with firmware %1").arg(version),
               {{"result", "done"}, {"firmware", version}});
    run.Succeed();
  });
  QObject::connect(presence.get(), &UnitPresence::GaveUp, &link, [&run, &link] {
    run.Fail(CliFailure(
        kExitNoAnswer, error_code::kNotBack,
        link.port_name() + ": " +
            QCoreApplication::translate("kvxctl", "the unit did not come back after the reset (no answer for %1 s)")
                .arg(static_cast<double>(link.session().timings().comeback_limit.count()) / 1000.0)));
  });
  Follow(run, link, link.model().Reset(), [&link, presence](const UnitAnswer&) {
    // The unit answers the request before it restarts: asked at
    // once, it could still answer as the unit before the reset.
    // The first question comes a period later, the last within
    // the limit of the acknowledgement.
    const Timings& timings = link.session().timings();
    const PresencePace pace{timings.comeback_period, timings.comeback_limit - timings.comeback_period, 1};
    QTimer::singleShot(timings.comeback_period, presence.get(),
                       Guarded(link, [presence, pace] { presence->AwaitAnswer(pace); }));
  });
}

// Looks at the first word only. An unknown one gives nullopt, which leaves the complaint to the
// caller.
std::optional<Watched> WatchedOf(const QStringList& args) {
  if (args.isEmpty() || SameWord(args.front(), "display")) return Watched::kDisplay;
  if (SameWord(args.front(), "inputs")) return Watched::kInputs;
  return std::nullopt;
}

void Monitor(CliRun& run, const UnitOptions& unit, Output& out, Watched watched, long readings) {
  UnitLink& link = run.Link(unit);
  // The end, by the count of readings or by Ctrl+C: the reading stops and
  // what the line did is told.
  const auto end = [&run, &link, &out] {
    if (run.finished()) return;
    link.model().StopAutoRead();
    const LineStatistics& statistics = link.session().Statistics();
    out.Result(LineStatisticsText(statistics), LineStatisticsObject(statistics));
    run.Succeed();
  };
  auto stop = std::make_shared<StopRequest>(unit.timings.stop_look);
  QObject::connect(stop.get(), &StopRequest::Requested, &link, end);
  run.Keep(stop);
  // The model's automatic reading: seven registers from the display on, the
  // inputs among them. Each answered reading counts; what is shown is what
  // the model took of it, as the window shows it.
  auto shown = std::make_shared<std::optional<Shown>>();
  auto taken = std::make_shared<long>(0);
  UnitModel& model = link.model();
  QObject::connect(&model, &UnitModel::AutoReadSent, &link,
                   [&run, &link, &model, &out, shown, taken, watched, readings, end](UnitReply* reply) {
                     Follow(run, link, reply, [&model, &out, shown, taken, watched, readings, end](const UnitAnswer&) {
                       const Shown now = watched == Watched::kDisplay ? DisplayShown(Present(model.display()))
                                                                      : InputsShown(Present(model.inputs()));
                       if (!*shown || (*shown)->object != now.object) out.Result(now.text, now.object);
                       *shown = now;
                       if (readings <= 0 || ++*taken < readings) return;
                       end();
                     });
                   });
  link.model().StartAutoRead();
}

}  // namespace kvx
