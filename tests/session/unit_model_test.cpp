// What the unit model makes of each answer and each event of the line: which
// group an answer brings, and whether each group is current, stale,
// unwritten, pending or refused. Everything goes through the model's verbs,
// the session and a fake line, as the window and kvxctl use them.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "link/crc16.h"
#include "registers/register_map.h"
#include "session/guarded.h"
#include "session/session.h"
#include "session/unit_model.h"
#include "tests/support/fake_com_port.h"
#include "tests/support/hex.h"
#include "tests/support/quick_timings.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 5000;
const BusAddress kUnit{1};

class Failures : public ExceptionSink {
 public:
  void HandleException(std::exception_ptr) override {}
};

UnitRequest Read(uint16_t first, uint16_t quantity) { return UnitRequest::Read(kUnit, first, quantity); }
UnitRequest LedWrite(uint16_t value) { return UnitRequest::Write(kUnit, kLedRegister, value); }

std::string FrameOf(const UnitRequest& request) { return ToHex(request.Frame()); }

// What the unit holds: display 150, LEDs 1 green, 2 and 8 red, PK2 and 12 V
// on, FAB with inputs 1 and 8 active, version 0.12 in mode "Modbus".
uint16_t UnitRegister(uint16_t register_address) {
  switch (register_address) {
    case kDisplayRegister:
      return 0x0096;
    case kLedRegister:
      return 0x8009;
    case kOutputRegister:
      return 0x0006;
    case kInputRegister:
      return 0x0181;
    case kDeviceRegister:
      return 0x0C00;
    default:
      return 0;
  }
}

// Its answers, without the CRC, from address 1.
const char* const kDisplayAnswer = "01 03 02 00 96";
const char* const kAutoReadAnswer = "01 03 0E 00 96 80 09 00 06 01 81 00 00 00 00 00 00";
const char* const kVacuumAnswer = "01 03 0A 00 96 80 09 00 06 01 81 00 00";
const char* const kStartAnswer = "01 03 08 00 96 80 09 00 06 01 81";
const char* const kVersionAnswer = "01 03 02 0C 00";

// The unit's answer to any request frame, from the address it went to: a
// read gives the registers it holds, a write its echo. CRC included.
Bytes AnswerOf(const Bytes& request) {
  const auto word = [&](size_t at) { return static_cast<uint16_t>(request.at(at) << 8 | request.at(at + 1)); };
  Bytes answer = {request.at(0), request.at(1)};
  if (request.at(1) == kWriteMultipleRegisters) {
    for (size_t at = 2; at < 6; ++at) answer.push_back(request.at(at));
  } else {
    const uint16_t first = word(2);
    const uint16_t quantity = word(4);
    answer.push_back(static_cast<uint8_t>(2 * quantity));
    for (uint16_t r = first; r < first + quantity; ++r) {
      answer.push_back(static_cast<uint8_t>(UnitRegister(r) >> 8));
      answer.push_back(static_cast<uint8_t>(UnitRegister(r) & 0xFF));
    }
  }
  AppendCrc(answer);
  return answer;
}

// Each group's state as letters: s stale, u unwritten, p pending, r refused;
// "." for a current group with none of them. Display, LEDs, outputs,
// inputs, device.
std::string States(const UnitModel& model) {
  std::string all;
  for (UnitGroup group : kUnitGroups) {
    const GroupState& state = model.state(group);
    std::string letters;
    if (state.stale) letters += 's';
    if (state.unwritten) letters += 'u';
    if (state.pending) letters += 'p';
    if (state.refusal) letters += 'r';
    if (!all.empty()) all += ' ';
    all += letters.empty() ? "." : letters;
  }
  return all;
}

// 's' for each stale group, '.' for each current one.
std::string StaleMarks(const UnitModel& model) {
  std::string marks;
  for (UnitGroup group : kUnitGroups) marks += model.state(group).stale ? 's' : '.';
  return marks;
}

// The groups whose value the unit's answer brought, in the order they came:
// D L O I V.
std::string ValuesRead(const QSignalSpy& changes) {
  std::string groups;
  for (const QList<QVariant>& change : changes) {
    if (!change.at(1).toBool()) continue;
    const char letter = "DLOIV"[static_cast<size_t>(change.at(0).value<UnitGroup>())];
    if (groups.find(letter) == std::string::npos) groups += letter;
  }
  return groups;
}

constexpr uint16_t kClickedLeds = 0x0001;
constexpr uint16_t kClickedOutputs = 0x0001;
const DigitCodes kDigits = {DigitCode::kDigit, DigitCode::kDigit, DigitCode::kDigit};

// Public: the tables' cases reach into it.
class UnitModelTest : public testing::Test {
 public:
  FakeComPort port;
  Failures failures;
  Session session{port.Maker(), failures, QuickTimings()};
  UnitModel model{session, failures};
  QObject unit_timers;  // answers not yet given go with the test

  void SetUp() override { session.Open(); }

  std::vector<std::string> Written() const {
    std::vector<std::string> frames;
    for (const QByteArray& frame : port.written) {
      frames.push_back(ToHex(Bytes(frame.begin(), frame.end())));
    }
    return frames;
  }

  // The unit's answer: its frame with the CRC.
  void Answer(const std::string& hex) {
    Bytes frame = FromHex(hex);
    AppendCrc(frame);
    port.Receive(QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())));
  }

  // Asks, then answers each request in turn once it is on the line.
  void AskAndAnswer(const std::function<void(UnitModelTest&)>& ask, const std::vector<std::string>& answers) {
    const qsizetype before = port.written.size();
    ask(*this);
    for (size_t n = 0; n < answers.size(); ++n) {
      ASSERT_TRUE(
          QTest::qWaitFor([&] { return port.written.size() > before + static_cast<qsizetype>(n); }, kPatienceMs));
      Answer(answers[n]);
    }
  }

  // One automatic read on the line, the reading stopped again.
  void AutoReadOnce() {
    const qsizetype before = port.written.size();
    model.StartAutoRead();
    ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() > before; }, kPatienceMs));
    model.StopAutoRead();
  }

  // START's reads, answered: everything is known and current.
  void Refreshed() {
    AskAndAnswer([](auto& t) { t.model.Refresh(); }, {kVersionAnswer, kStartAnswer});
  }

  // From now on the unit answers every request, from the address it went
  // to, once the session is back in the event loop.
  void AnswerEverything() {
    port.on_write = [this](const QByteArray& frame) {
      QTimer::singleShot(0, &unit_timers, [this, answer = AnswerOf(Bytes(frame.begin(), frame.end()))] {
        port.Receive(QByteArray(reinterpret_cast<const char*>(answer.data()), static_cast<qsizetype>(answer.size())));
      });
    };
  }
  bool Idle() const {
    return QTest::qWaitFor([&] { return session.Idle(); }, kPatienceMs);
  }
};

using Ask = std::function<void(UnitModelTest&)>;

// One verb asked, and what the unit said to each request it gave.
struct AnswerCase {
  const char* name;
  Ask ask;
  std::vector<std::string> answers;
  const char* values_read;
  const char* states;
};

class AnswerTest : public UnitModelTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AnAnswerBringsItsGroupsAndEndsTheirWait) {
  const AnswerCase& c = GetParam();
  QSignalSpy changes(&model, &UnitModel::GroupChanged);
  AskAndAnswer(c.ask, c.answers);
  EXPECT_EQ(ValuesRead(changes), c.values_read);
  EXPECT_EQ(States(model), c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(
        AnswerCase{"display_read", [](auto& t) { t.model.ReadDisplay(); }, {kDisplayAnswer}, "D", ". . . . ."},
        AnswerCase{"automatic_reading_brings_registers_2_to_4",
                   [](auto& t) { t.AutoReadOnce(); },
                   {kAutoReadAnswer},
                   "DLOI",
                   ". . . . ."},
        AnswerCase{"vacuum_read_brings_registers_2_to_4",
                   [](auto& t) { t.model.ReadVacuum(); },
                   {kVacuumAnswer},
                   "DLOI",
                   ". . . . ."},
        AnswerCase{
            "reads_of_start", [](auto& t) { t.model.Refresh(); }, {kVersionAnswer, kStartAnswer}, "VDLOI", ". . . . ."},
        AnswerCase{"leds_read", [](auto& t) { t.model.ReadLeds(); }, {"01 03 02 80 09"}, "L", ". . . . ."},
        AnswerCase{"outputs_read", [](auto& t) { t.model.ReadOutputs(); }, {"01 03 02 00 06"}, "O", ". . . . ."},
        AnswerCase{"inputs_read", [](auto& t) { t.model.ReadInputs(); }, {"01 03 02 01 81"}, "I", ". . . . ."},
        AnswerCase{"version_and_mode_read", [](auto& t) { t.model.ReadDevice(); }, {kVersionAnswer}, "V", ". . . . ."},
        AnswerCase{"display_write_echoed",
                   [](auto& t) { t.model.WriteDisplay(5, kDigits); },
                   {"01 10 00 01 00 01"},
                   "",
                   ". . . . ."},
        AnswerCase{"mode_write_echoed",
                   [](auto& t) { t.model.SetMode(UnitMode::kVacuum); },
                   {"01 10 00 64 00 01"},
                   "",
                   ". . . . ."},
        AnswerCase{"display_read_refused", [](auto& t) { t.model.ReadDisplay(); }, {"01 83 02"}, "", "r . . . ."},
        AnswerCase{
            "state_read_refused", [](auto& t) { t.model.Refresh(); }, {kVersionAnswer, "01 83 04"}, "V", "r r r r ."},
        AnswerCase{"display_read_not_answered_yet", [](auto& t) { t.model.ReadDisplay(); }, {}, "", "p . . . ."},
        AnswerCase{"automatic_reading_waits_unmarked", [](auto& t) { t.AutoReadOnce(); }, {}, "", ". . . . ."},
        AnswerCase{"vacuum_read_waits_unmarked", [](auto& t) { t.model.ReadVacuum(); }, {}, "", ". . . . ."},
        AnswerCase{"led_write_waits", [](auto& t) { t.model.WriteLeds(); }, {}, "", ". p . . ."},
        AnswerCase{"reset_waits", [](auto& t) { t.model.Reset(); }, {}, "", ". . . . p"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each verb's request as it goes on the wire.
struct WireCase {
  const char* name;
  Ask ask;
  UnitRequest request;
};

class WireTest : public UnitModelTest, public testing::WithParamInterface<WireCase> {};

TEST_P(WireTest, EachVerbSendsItsRequestToTheUnitTalkedTo) {
  GetParam().ask(*this);
  EXPECT_EQ(Written(), std::vector<std::string>{FrameOf(GetParam().request)});
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, WireTest,
    testing::Values(
        WireCase{"read_display", [](auto& t) { t.model.ReadDisplay(); }, Read(kDisplayRegister, kOneRegister)},
        WireCase{"write_display", [](auto& t) { t.model.WriteDisplay(5, kDigits); },
                 UnitRequest::Write(kUnit, kDisplayRegister, DisplayWord(5, kDigits))},
        WireCase{"read_leds", [](auto& t) { t.model.ReadLeds(); }, Read(kLedRegister, kOneRegister)},
        WireCase{"read_outputs", [](auto& t) { t.model.ReadOutputs(); }, Read(kOutputRegister, kOneRegister)},
        WireCase{"read_inputs", [](auto& t) { t.model.ReadInputs(); }, Read(kInputRegister, kOneRegister)},
        WireCase{"read_device", [](auto& t) { t.model.ReadDevice(); }, Read(kDeviceRegister, kOneRegister)},
        WireCase{"set_mode", [](auto& t) { t.model.SetMode(UnitMode::kDispenser); },
                 UnitRequest::Write(kUnit, kDeviceRegister, ModeCommand(UnitMode::kDispenser))},
        WireCase{"set_no_mode", [](auto& t) { t.model.SetMode(std::nullopt); },
                 UnitRequest::Write(kUnit, kDeviceRegister, ModeCommand(std::nullopt))},
        WireCase{"move_to_address", [](auto& t) { t.model.MoveToAddress(BusAddress(7)); },
                 UnitRequest::Write(kUnit, kDeviceRegister, AddressChangeCommand(7))},
        WireCase{"reset", [](auto& t) { t.model.Reset(); }, UnitRequest::Write(kUnit, kDeviceRegister, ResetCommand())},
        WireCase{"read_vacuum", [](auto& t) { t.model.ReadVacuum(); }, Read(kDisplayRegister, kVacuumReadQuantity)},
        WireCase{"write_leds", [](auto& t) { t.model.WriteLeds(); }, LedWrite(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// Every verb but the vacuum's read and START's reads stops the automatic
// reading, and the model says so.
struct AutoReadCase {
  const char* name;
  Ask ask;
  bool stops;
};

class AutoReadStopTest : public UnitModelTest, public testing::WithParamInterface<AutoReadCase> {};

TEST_P(AutoReadStopTest, ACommandStopsTheAutomaticReading) {
  QSignalSpy stopped(&model, &UnitModel::AutoReadStopped);
  model.StartAutoRead();
  ASSERT_TRUE(model.AutoReading());
  GetParam().ask(*this);
  EXPECT_EQ(model.AutoReading(), !GetParam().stops);
  EXPECT_EQ(stopped.size(), GetParam().stops ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Verbs, AutoReadStopTest,
    testing::Values(AutoReadCase{"read_display", [](auto& t) { t.model.ReadDisplay(); }, true},
                    AutoReadCase{"display_write_clicked", [](auto& t) { t.model.BeginDisplayWrite(); }, true},
                    AutoReadCase{"read_inputs", [](auto& t) { t.model.ReadInputs(); }, true},
                    AutoReadCase{"set_mode", [](auto& t) { t.model.SetMode(UnitMode::kModbus); }, true},
                    AutoReadCase{"write_outputs", [](auto& t) { t.model.WriteOutputs(); }, true},
                    AutoReadCase{"stop", [](auto& t) { t.model.StopAutoRead(); }, true},
                    AutoReadCase{"read_vacuum", [](auto& t) { t.model.ReadVacuum(); }, false},
                    AutoReadCase{"reads_of_start", [](auto& t) { t.model.Refresh(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitModelTest, AnswersSetWhatIsKnown) {
  AskAndAnswer([](auto& t) { t.AutoReadOnce(); }, {kAutoReadAnswer});
  AskAndAnswer([](auto& t) { t.model.ReadDevice(); }, {kVersionAnswer});
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.leds(), LedStatesOf(0x8009));
  EXPECT_EQ(model.outputs(), OutputStatesOf(0x0006));
  EXPECT_EQ(model.inputs(), InputStatesOf(0x0181));
  EXPECT_EQ(model.device(), DeviceInfoOf(0x0C00));
  EXPECT_EQ(model.FirmwareVersion(), 12);
}

// The display's wait, from the click on its write, ends with the
// confirmation of any write; neither another request's refusal nor its
// silence ends it.
struct DisplayWaitCase {
  const char* name;
  Ask other;
  std::vector<std::string> answers;
  const char* states;
};

class DisplayWaitTest : public UnitModelTest, public testing::WithParamInterface<DisplayWaitCase> {};

TEST_P(DisplayWaitTest, TheDisplayWaitsUntilAWriteIsConfirmed) {
  const DisplayWaitCase& c = GetParam();
  // Clicked, and what was typed was no number: nothing went out.
  model.BeginDisplayWrite();
  AskAndAnswer(c.other, c.answers);
  EXPECT_EQ(States(model), c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DisplayWaitTest,
    testing::Values(
        DisplayWaitCase{
            "led_write_confirmed", [](auto& t) { t.model.WriteLeds(); }, {"01 10 00 02 00 01"}, ". . . . ."},
        DisplayWaitCase{"led_write_refused", [](auto& t) { t.model.WriteLeds(); }, {"01 90 02"}, "p r . . ."},
        DisplayWaitCase{"led_write_unanswered", [](auto& t) { t.model.WriteLeds(); }, {}, "p p . . ."},
        DisplayWaitCase{"mode_write_confirmed",
                        [](auto& t) { t.model.SetMode(UnitMode::kVacuum); },
                        {"01 10 00 64 00 01"},
                        ". . . . ."},
        // Confirmed, and then the reads of the new address wait.
        DisplayWaitCase{"address_moved",
                        [](auto& t) { t.model.MoveToAddress(BusAddress(7)); },
                        {"01 10 00 64 00 01"},
                        "sp sp sp sp sp"}),
    [](const auto& info) { return std::string(info.param.name); });

// A request left without an answer, its time up or its line gone: its
// groups wait no longer, and are not current until an answer brings them.
struct NoAnswerCase {
  const char* name;
  Ask ask;
  std::function<void(FakeComPort&, Session&)> end;
  const char* states;
};

class NoAnswerTest : public UnitModelTest, public testing::WithParamInterface<NoAnswerCase> {};

TEST_P(NoAnswerTest, AGroupLeftWithoutAnAnswerWaitsNoLongerAndIsStale) {
  const NoAnswerCase& c = GetParam();
  Refreshed();
  c.ask(*this);
  if (c.end) c.end(port, session);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(States(model), c.states);
}

void TimeUp(FakeComPort&, Session&) {}

INSTANTIATE_TEST_SUITE_P(
    Ends, NoAnswerTest,
    testing::Values(
        NoAnswerCase{"display_read_unanswered", [](auto& t) { t.model.ReadDisplay(); }, TimeUp, "s s s s s"},
        NoAnswerCase{"display_write_unanswered", [](auto& t) { t.model.WriteDisplay(5, kDigits); }, TimeUp,
                     "s s s s s"},
        NoAnswerCase{"reads_of_start_unanswered", [](auto& t) { t.model.Refresh(); }, TimeUp, "s s s s s"},
        NoAnswerCase{"led_write_unanswered",
                     [](auto& t) {
                       t.model.ChangeLeds(LedStatesOf(kClickedLeds));
                       t.model.WriteLeds();
                     },
                     TimeUp, "s su s s s"},
        NoAnswerCase{"display_read_with_its_line_lost", [](auto& t) { t.model.ReadDisplay(); },
                     [](FakeComPort& port, Session&) { port.LoseLine(QStringLiteral("Input/output error")); },
                     "s s s s s"},
        NoAnswerCase{"display_read_waiting_its_turn_at_stop",
                     [](auto& t) {
                       t.model.ReadInputs();
                       t.model.ReadDisplay();
                     },
                     [](FakeComPort&, Session& session) { session.Close(std::chrono::milliseconds(0)); }, "s s s s s"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two reads of the display: the first one's silence leaves the group
// waiting for the second.
TEST_F(UnitModelTest, AGroupStillAskedForByAnotherRequestKeepsWaiting) {
  Refreshed();
  model.ReadDisplay();
  model.ReadDisplay();
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() == 4; }, kPatienceMs));
  EXPECT_EQ(States(model), "sp s s s s");
  Answer(kDisplayAnswer);
  EXPECT_EQ(States(model), ". s s s s");
}

// The technician's LEDs or outputs, changed and not yet written, and what
// the unit says next.
struct UnwrittenCase {
  const char* name;
  Ask ask;
  std::vector<std::string> answers;
  bool replaced;  // the unit's states are shown in place of the change
  const char* states;
};

class UnwrittenTest : public UnitModelTest, public testing::WithParamInterface<UnwrittenCase> {};

TEST_P(UnwrittenTest, ChangesAreKeptUntilWrittenOrReadOnPurpose) {
  const UnwrittenCase& c = GetParam();
  Refreshed();
  model.ChangeLeds(LedStatesOf(kClickedLeds));
  model.ChangeOutputs(OutputStatesOf(kClickedOutputs));
  EXPECT_EQ(States(model), ". u u . .");

  AskAndAnswer(c.ask, c.answers);
  EXPECT_EQ(States(model), c.states);
  const bool leds_replaced = model.leds() != LedStatesOf(kClickedLeds);
  const bool outputs_replaced = model.outputs() != OutputStatesOf(kClickedOutputs);
  EXPECT_EQ(leds_replaced || outputs_replaced, c.replaced);
}

// A write of all off, then a click again before its echo.
void WriteOffThenClick(UnitModel& model) {
  model.ChangeLeds(LedStatesOf(0));
  model.ChangeOutputs(OutputStatesOf(0));
  model.WriteLeds();
  model.ChangeLeds(LedStatesOf(kClickedLeds));
  model.ChangeOutputs(OutputStatesOf(kClickedOutputs));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnwrittenTest,
    testing::Values(
        UnwrittenCase{"automatic_reading_brings_them_along",
                      [](auto& t) { t.AutoReadOnce(); },
                      {kAutoReadAnswer},
                      false,
                      ". u u . ."},
        UnwrittenCase{"vacuum_read_brings_them_along",
                      [](auto& t) { t.model.ReadVacuum(); },
                      {kVacuumAnswer},
                      false,
                      ". u u . ."},
        UnwrittenCase{"reads_of_start_ask_for_them",
                      [](auto& t) { t.model.Refresh(); },
                      {kVersionAnswer, kStartAnswer},
                      true,
                      ". . . . ."},
        UnwrittenCase{
            "leds_read_asks_for_them", [](auto& t) { t.model.ReadLeds(); }, {"01 03 02 80 09"}, true, ". . u . ."},
        // Another unit: the clicks are to be written to it.
        UnwrittenCase{"reads_of_another_address_keep_them",
                      [](auto& t) { t.model.UseAddress(BusAddress(2)); },
                      {"02 03 02 0C 00", "02 03 08 00 96 80 09 00 06 01 81"},
                      false,
                      ". su su . ."},
        UnwrittenCase{"led_write_of_the_states_shown_echoed",
                      [](auto& t) { t.model.WriteLeds(); },
                      {"01 10 00 02 00 01"},
                      false,
                      ". . u . ."},
        UnwrittenCase{"output_write_of_the_states_shown_echoed",
                      [](auto& t) { t.model.WriteOutputs(); },
                      {"01 10 00 03 00 01"},
                      false,
                      ". u . . ."},
        UnwrittenCase{"echo_of_an_earlier_led_write",
                      [](auto& t) { WriteOffThenClick(t.model); },
                      {"01 10 00 02 00 01"},
                      false,
                      ". u u . ."},
        UnwrittenCase{"led_write_refused", [](auto& t) { t.model.WriteLeds(); }, {"01 90 03"}, false, ". ur u . ."},
        UnwrittenCase{"led_write_unanswered", [](auto& t) { t.model.WriteLeds(); }, {}, false, ". up u . ."}),
    [](const auto& info) { return std::string(info.param.name); });

// A read on purpose given before a click does not undo the click; the write
// after it shows what it wrote.
TEST_F(UnitModelTest, AClickAfterAReadWasGivenIsKeptAndItsWriteShownAsWritten) {
  Refreshed();
  model.ReadLeds();
  model.ChangeLeds(LedStatesOf(kClickedLeds));
  model.WriteLeds();
  Answer("01 03 02 80 09");
  EXPECT_EQ(model.leds(), LedStatesOf(kClickedLeds));
  EXPECT_EQ(States(model), ". u . . .");
  ASSERT_EQ(Written().back(), FrameOf(LedWrite(kClickedLeds)));
  Answer("01 10 00 02 00 01");
  EXPECT_EQ(model.leds(), LedStatesOf(kClickedLeds));
  EXPECT_EQ(States(model), ". . . . .");
}

// What makes everything known of the unit stale: the line is no longer the
// unit's, or the unit is another.
struct StaleCase {
  const char* name;
  std::function<void(UnitModelTest&, FakeComPort&, Session&, UnitModel&)> lose;
};

class StaleTest : public UnitModelTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleTest, WhatIsKnownIsStaleUntilAnAnswerBringsIt) {
  AskAndAnswer([](auto& t) { t.AutoReadOnce(); }, {kAutoReadAnswer});
  AskAndAnswer([](auto& t) { t.model.ReadDevice(); }, {kVersionAnswer});
  ASSERT_EQ(States(model), ". . . . .");

  GetParam().lose(*this, port, session, model);
  EXPECT_EQ(StaleMarks(model), "sssss");
  // The values themselves stay.
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.leds(), LedStatesOf(0x8009));

  // Connected again where the loss closed the line, the unit answering:
  // what an answer brings is current again, the rest stays stale (the
  // version, whose read after another address went out unanswered).
  session.SetAnswerTime(QuickTimings().answer_time);
  if (!session.IsOpen()) session.Open();
  AnswerEverything();
  ASSERT_TRUE(Idle());
  model.ReadInputs();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(StaleMarks(model)[3], '.');
  EXPECT_EQ(StaleMarks(model)[4], 's');
}

INSTANTIATE_TEST_SUITE_P(
    Events, StaleTest,
    testing::Values(StaleCase{"stop", [](auto&, auto&, Session& session, auto&) { session.Close(); }},
                    StaleCase{"lost_line", [](auto&, FakeComPort& port, auto&,
                                              auto&) { port.LoseLine(QStringLiteral("Input/output error")); }},
                    StaleCase{"port_switch", [](auto&, auto&, Session& session,
                                                auto&) { session.SwitchPort(QStringLiteral("/dev/ttyOther")); }},
                    StaleCase{"silence",
                              [](auto&, auto&, Session& session, UnitModel& model) {
                                session.SetAnswerTime(std::chrono::milliseconds(1));
                                QSignalSpy silence(&session, &Session::SilenceChanged);
                                model.ReadDevice();
                                ASSERT_TRUE(QTest::qWaitFor([&] { return !silence.isEmpty(); }, kPatienceMs));
                              }},
                    StaleCase{"address_typed",
                              [](auto&, auto&, auto&, UnitModel& model) { model.UseAddress(BusAddress(9)); }},
                    StaleCase{"address_followed",
                              [](UnitModelTest& t, auto&, auto&, UnitModel& model) {
                                model.MoveToAddress(BusAddress(9));
                                t.Answer("01 10 00 64 00 01");
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// START's reads, through the session, each answer taken by the model.
TEST_F(UnitModelTest, RefreshReadsTheVersionThenRegisters1To4AndShowsWhatTheyBring) {
  model.Refresh();
  EXPECT_EQ(States(model), "p p p p p");
  ASSERT_EQ(Written(), std::vector<std::string>{FrameOf(Read(kDeviceRegister, 1))});
  Answer("01 03 02 0C 01");
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() == 2; }, kPatienceMs));
  EXPECT_EQ(Written().back(), "01 03 00 01 00 04 15 C9");
  Answer("01 03 08 00 96 80 09 00 06 01 81");
  EXPECT_EQ(States(model), ". . . . .");
  EXPECT_EQ(model.FirmwareVersion(), 12);
  EXPECT_EQ(model.device()->mode, UnitMode::kVacuum);
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.leds(), LedStatesOf(0x8009));
  EXPECT_EQ(model.outputs(), OutputStatesOf(0x0006));
  EXPECT_EQ(model.inputs(), InputStatesOf(0x0181));
}

TEST_F(UnitModelTest, ARefusalThroughTheSessionEndsTheWaitAndKeepsTheChanges) {
  model.ChangeLeds(LedStatesOf(kClickedLeds));
  model.WriteLeds();
  EXPECT_EQ(Written(), std::vector<std::string>{FrameOf(LedWrite(kClickedLeds))});
  EXPECT_EQ(States(model), ". up . . .");
  Answer("01 90 04");
  EXPECT_EQ(States(model), ". ur . . .");
  EXPECT_EQ(model.state(UnitGroup::kLeds).refusal, 4);
  EXPECT_EQ(model.leds(), LedStatesOf(kClickedLeds));
}

// The automatic reading's replies are the model's too.
TEST_F(UnitModelTest, TheAutomaticReadingBringsTheDisplayAndTheStates) {
  AutoReadOnce();
  Answer(kAutoReadAnswer);
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.inputs(), InputStatesOf(0x0181));
}

// Another unit while connected: it is read as at START, at its address.
TEST_F(UnitModelTest, AnotherAddressWhileConnectedIsReadAgain) {
  model.UseAddress(BusAddress(9));
  EXPECT_EQ(Written(), std::vector<std::string>{FrameOf(UnitRequest::Read(BusAddress(9), kDeviceRegister, 1))});
  EXPECT_EQ(StaleMarks(model), "sssss");
}

TEST_F(UnitModelTest, ANewConnectionKnowsNoVersionUntilItIsRead) {
  AskAndAnswer([](auto& t) { t.model.ReadDevice(); }, {kVersionAnswer});
  session.Close();
  EXPECT_EQ(model.FirmwareVersion(), 12);
  session.Open();
  EXPECT_EQ(model.FirmwareVersion(), std::nullopt);
  // The mode shown stays, stale.
  EXPECT_EQ(model.device(), DeviceInfoOf(0x0C00));
  EXPECT_TRUE(model.state(UnitGroup::kDevice).stale);
  AskAndAnswer([](auto& t) { t.model.ReadDevice(); }, {kVersionAnswer});
  EXPECT_EQ(model.FirmwareVersion(), 12);
}

TEST_F(UnitModelTest, TheUnitIsFollowedToTheAddressItAcknowledges) {
  QSignalSpy moved(&model, &UnitModel::AddressChanged);
  AnswerEverything();
  model.MoveToAddress(BusAddress(9));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(model.address(), BusAddress(9));
  EXPECT_EQ(session.UnitAddress(), BusAddress(9));
  ASSERT_EQ(moved.size(), 1);

  // Not to 0: the broadcast address holds no unit to follow.
  model.MoveToAddress(BusAddress::Broadcast());
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Written().back(), FrameOf(UnitRequest::Write(BusAddress(9), kDeviceRegister, AddressChangeCommand(0))));
  EXPECT_EQ(model.address(), BusAddress(9));
  EXPECT_EQ(moved.size(), 1);
}

// Nothing is known of the unit while disconnected that another address
// could make less current.
TEST_F(UnitModelTest, AnAddressTypedWhileDisconnectedMarksNothing) {
  model.ReadVacuum();
  // STOP: the answer still on its way is taken during the close wait.
  session.Close();
  Answer(kVacuumAnswer);
  ASSERT_EQ(States(model), ". . . . s");
  model.UseAddress(BusAddress(5));
  EXPECT_EQ(States(model), ". . . . s");
  EXPECT_EQ(session.UnitAddress(), BusAddress(5));
}

}  // namespace
}  // namespace kvx
