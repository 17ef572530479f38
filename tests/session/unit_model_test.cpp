// What the unit model makes of each answer and each event of the line: which
// group an answer brings, and whether each group is current, stale,
// unwritten, pending or refused.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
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

namespace kvx {
namespace {

constexpr int kPatienceMs = 5000;
const BusAddress kUnit{1};

class Failures : public ExceptionSink {
 public:
  void HandleException(std::exception_ptr) override {}
};

UnitRequest Read(uint16_t first, uint16_t quantity) { return UnitRequest::Read(kUnit, first, quantity); }
UnitRequest Write(uint16_t register_address, uint16_t value) {
  return UnitRequest::Write(kUnit, register_address, value);
}
UnitRequest LedWrite(uint16_t value) { return Write(LedRegister, value); }
UnitRequest OutputWrite(uint16_t value) { return Write(OutputRegister, value); }

std::string FrameOf(const UnitRequest& request) { return ToHex(request.Frame()); }

// The unit's registers 1 to 4, as a read of `quantity` from `first` answers.
ReadAnswer Registers(uint16_t first, uint16_t quantity) {
  const uint16_t values[] = {0, 0x0096, 0x8009, 0x0006, 0x0181};
  ReadAnswer answer;
  if (first == DisplayRegister) answer.display = DisplayValueOf(values[DisplayRegister]);
  for (uint16_t r = first; r < first + quantity && r <= InputRegister; ++r) {
    if (r == LedRegister) answer.leds = LedStatesOf(values[r]);
    if (r == OutputRegister) answer.outputs = OutputStatesOf(values[r]);
    if (r == InputRegister) answer.inputs = InputStatesOf(values[r]);
  }
  return answer;
}
ReadAnswer Version12Modbus() {
  ReadAnswer answer;
  answer.device = DeviceInfoOf(0x0C00);
  return answer;
}
const ReadAnswer kVersion12Modbus = Version12Modbus();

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

// The groups whose value the unit's answer brought, in the order of
// kUnitGroups: D L O I V.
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

class UnitModelTest : public testing::Test {
 protected:
  FakeComPort port;
  Failures failures;
  Session session{port.Maker(), failures};
  UnitModel model{session, failures};

  void SetUp() override { session.Open(); }

  std::vector<std::string> Written() const {
    std::vector<std::string> frames;
    for (const QByteArray& frame : port.written) {
      frames.push_back(ToHex(Bytes(frame.begin(), frame.end())));
    }
    return frames;
  }

  // The unit's answer from `address`: its frame with the CRC.
  void Answer(const std::string& hex) {
    Bytes frame = FromHex(hex);
    AppendCrc(frame);
    port.Receive(QByteArray(reinterpret_cast<const char*>(frame.data()), static_cast<qsizetype>(frame.size())));
  }
};

// One request given, and what the unit said to it.
struct AnswerCase {
  const char* name;
  UnitRequest request;
  RequestKind kind;
  UnitAnswer answer;
  const char* values_read;
  const char* states;
};

class AnswerTest : public UnitModelTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, AnAnswerBringsItsGroupsAndEndsTheirWait) {
  const AnswerCase& c = GetParam();
  QSignalSpy changes(&model, &UnitModel::GroupChanged);
  model.Given(c.request, c.kind);
  model.Take(c.request, c.answer);
  EXPECT_EQ(ValuesRead(changes), c.values_read);
  EXPECT_EQ(States(model), c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(
        AnswerCase{"display_read", Read(DisplayRegister, 1), RequestKind::kCommand, Registers(DisplayRegister, 1), "D",
                   ". . . . ."},
        AnswerCase{"automatic_reading_brings_registers_2_to_4", Read(DisplayRegister, kAutoReadQuantity),
                   RequestKind::kPolling, Registers(DisplayRegister, kAutoReadQuantity), "DLOI", ". . . . ."},
        AnswerCase{"vacuum_read_brings_registers_2_to_4", Read(DisplayRegister, kVacuumReadQuantity),
                   RequestKind::kSideRead, Registers(DisplayRegister, kVacuumReadQuantity), "DLOI", ". . . . ."},
        AnswerCase{"state_read_after_start", Read(LedRegister, kStateReadQuantity), RequestKind::kCommand,
                   Registers(LedRegister, kStateReadQuantity), "LOI", ". . . . ."},
        AnswerCase{"inputs_read", Read(InputRegister, 1), RequestKind::kCommand, Registers(InputRegister, 1), "I",
                   ". . . . ."},
        AnswerCase{"version_and_mode_read", Read(DeviceRegister, 1), RequestKind::kCommand, kVersion12Modbus, "V",
                   ". . . . ."},
        AnswerCase{"display_write_echoed", Write(DisplayRegister, 5), RequestKind::kCommand,
                   WriteAcknowledged{DisplayRegister, 5}, "", ". . . . ."},
        AnswerCase{"mode_write_echoed", Write(DeviceRegister, ModeCommand(UnitMode::kVacuum)), RequestKind::kCommand,
                   WriteAcknowledged{DeviceRegister, ModeCommand(UnitMode::kVacuum)}, "", ". . . . ."},
        AnswerCase{"display_read_refused", Read(DisplayRegister, 1), RequestKind::kCommand, Refused{2}, "",
                   "r . . . ."},
        AnswerCase{"state_read_refused", Read(LedRegister, kStateReadQuantity), RequestKind::kCommand, Refused{4}, "",
                   ". r r r ."},
        AnswerCase{"display_read_not_answered_yet", Read(DisplayRegister, 1), RequestKind::kCommand, NotAnAnswer{}, "",
                   "p . . . ."},
        AnswerCase{"automatic_reading_waits_unmarked", Read(DisplayRegister, kAutoReadQuantity), RequestKind::kPolling,
                   NotAnAnswer{}, "", ". . . . ."},
        AnswerCase{"vacuum_read_waits_unmarked", Read(DisplayRegister, kVacuumReadQuantity), RequestKind::kSideRead,
                   NotAnAnswer{}, "", ". . . . ."},
        AnswerCase{"led_write_waits", LedWrite(0), RequestKind::kCommand, NotAnAnswer{}, "", ". p . . ."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitModelTest, AnswersSetWhatIsKnown) {
  model.Take(Read(DisplayRegister, kAutoReadQuantity), Registers(DisplayRegister, kAutoReadQuantity));
  model.Take(Read(DeviceRegister, 1), kVersion12Modbus);
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.leds(), LedStatesOf(0x8009));
  EXPECT_EQ(model.outputs(), OutputStatesOf(0x0006));
  EXPECT_EQ(model.inputs(), InputStatesOf(0x0181));
  EXPECT_EQ(model.device(), DeviceInfoOf(0x0C00));
  EXPECT_EQ(model.FirmwareVersion(), 12);
}

// The display's wait ends with its own answer, or the confirmation of any
// write; neither another request's refusal nor its silence ends it.
struct DisplayWaitCase {
  const char* name;
  UnitRequest other;
  UnitAnswer answer;
  const char* states;
};

class DisplayWaitTest : public UnitModelTest, public testing::WithParamInterface<DisplayWaitCase> {};

TEST_P(DisplayWaitTest, TheDisplayWaitsUntilAWriteIsConfirmed) {
  const DisplayWaitCase& c = GetParam();
  model.Given(Read(DisplayRegister, 1), RequestKind::kCommand);
  model.Given(c.other, RequestKind::kCommand);
  model.Take(c.other, c.answer);
  EXPECT_EQ(States(model), c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DisplayWaitTest,
    testing::Values(DisplayWaitCase{"led_write_confirmed", LedWrite(0), WriteAcknowledged{LedRegister, 0}, ". . . . ."},
                    DisplayWaitCase{"led_write_refused", LedWrite(0), Refused{2}, "p r . . ."},
                    DisplayWaitCase{"led_write_unanswered", LedWrite(0), NotAnAnswer{}, "p p . . ."},
                    DisplayWaitCase{"address_moved", Write(DeviceRegister, AddressChangeCommand(7)),
                                    AddressMoved{BusAddress(7)}, "s sp sp sp sp"}),
    [](const auto& info) { return std::string(info.param.name); });

// The technician's LEDs or outputs, changed and not yet written, and what
// the unit says next.
struct UnwrittenCase {
  const char* name;
  UnitRequest request;
  UnitAnswer answer;
  bool replaced;  // the unit's states are shown in place of the change
  const char* states;
};

class UnwrittenTest : public UnitModelTest, public testing::WithParamInterface<UnwrittenCase> {};

TEST_P(UnwrittenTest, ChangesAreKeptUntilWrittenOrReadOnPurpose) {
  const UnwrittenCase& c = GetParam();
  model.Take(Read(LedRegister, kStateReadQuantity), Registers(LedRegister, kStateReadQuantity));
  model.ChangeLeds(LedStatesOf(kClickedLeds));
  model.ChangeOutputs(OutputStatesOf(kClickedOutputs));
  EXPECT_EQ(States(model), ". u u . .");

  model.Given(c.request, RequestKind::kCommand);
  model.Take(c.request, c.answer);
  EXPECT_EQ(States(model), c.states);
  const bool leds_replaced = model.leds() != LedStatesOf(kClickedLeds);
  const bool outputs_replaced = model.outputs() != OutputStatesOf(kClickedOutputs);
  EXPECT_EQ(leds_replaced || outputs_replaced, c.replaced);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnwrittenTest,
    testing::Values(UnwrittenCase{"automatic_reading_brings_them_along", Read(DisplayRegister, kAutoReadQuantity),
                                  Registers(DisplayRegister, kAutoReadQuantity), false, ". u u . ."},
                    UnwrittenCase{"vacuum_read_brings_them_along", Read(DisplayRegister, kVacuumReadQuantity),
                                  Registers(DisplayRegister, kVacuumReadQuantity), false, ". u u . ."},
                    UnwrittenCase{"read_after_start_asks_for_them", Read(LedRegister, kStateReadQuantity),
                                  Registers(LedRegister, kStateReadQuantity), true, ". . . . ."},
                    UnwrittenCase{"led_write_of_the_states_shown_echoed", LedWrite(kClickedLeds),
                                  WriteAcknowledged{LedRegister, kClickedLeds}, false, ". . u . ."},
                    UnwrittenCase{"output_write_of_the_states_shown_echoed", OutputWrite(kClickedOutputs),
                                  WriteAcknowledged{OutputRegister, kClickedOutputs}, false, ". u . . ."},
                    UnwrittenCase{"echo_of_an_earlier_led_write", LedWrite(0), WriteAcknowledged{LedRegister, 0}, false,
                                  ". u u . ."},
                    UnwrittenCase{"echo_of_an_earlier_output_write", OutputWrite(0),
                                  WriteAcknowledged{OutputRegister, 0}, false, ". u u . ."},
                    UnwrittenCase{"led_write_refused", LedWrite(kClickedLeds), Refused{3}, false, ". ur u . ."},
                    UnwrittenCase{"led_write_unanswered", LedWrite(kClickedLeds), NotAnAnswer{}, false, ". up u . ."}),
    [](const auto& info) { return std::string(info.param.name); });

// What makes everything known of the unit stale: the line is no longer the
// unit's, or the unit is another.
struct StaleCase {
  const char* name;
  std::function<void(UnitModelTest&, FakeComPort&, Session&, UnitModel&)> lose;
};

class StaleTest : public UnitModelTest, public testing::WithParamInterface<StaleCase> {};

TEST_P(StaleTest, WhatIsKnownIsStaleUntilAnAnswerBringsIt) {
  model.Take(Read(DisplayRegister, kAutoReadQuantity), Registers(DisplayRegister, kAutoReadQuantity));
  model.Take(Read(DeviceRegister, 1), kVersion12Modbus);
  ASSERT_EQ(States(model), ". . . . .");

  GetParam().lose(*this, port, session, model);
  EXPECT_EQ(StaleMarks(model), "sssss");
  // The values themselves stay.
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.leds(), LedStatesOf(0x8009));

  model.Take(Read(LedRegister, kStateReadQuantity), Registers(LedRegister, kStateReadQuantity));
  EXPECT_EQ(StaleMarks(model), "s...s");
}

INSTANTIATE_TEST_SUITE_P(
    Events, StaleTest,
    testing::Values(StaleCase{"stop", [](auto&, auto&, Session& session, auto&) { session.Close(); }},
                    StaleCase{"lost_line", [](auto&, FakeComPort& port, auto&,
                                              auto&) { port.LoseLine(QStringLiteral("Input/output error")); }},
                    StaleCase{"port_switch", [](auto&, auto&, Session& session,
                                                auto&) { session.SwitchPort(QStringLiteral("/dev/ttyOther")); }},
                    StaleCase{"silence",
                              [](auto&, auto&, Session& session, auto&) {
                                session.SetAnswerTime(std::chrono::milliseconds(1));
                                QSignalSpy silence(&session, &Session::SilenceChanged);
                                session.Send(Read(DisplayRegister, 1));
                                ASSERT_TRUE(QTest::qWaitFor([&] { return !silence.isEmpty(); }, kPatienceMs));
                              }},
                    StaleCase{"address_typed",
                              [](auto&, auto&, auto&, UnitModel& model) { model.UseAddress(BusAddress(9)); }},
                    StaleCase{"address_followed",
                              [](auto&, auto&, auto&, UnitModel& model) {
                                const UnitRequest change = Write(DeviceRegister, AddressChangeCommand(9));
                                model.Take(change, AddressMoved{BusAddress(9)});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

// START's reads, through the session, each answer taken by the model.
TEST_F(UnitModelTest, RefreshReadsTheVersionThenTheStatesAndShowsWhatTheyBring) {
  model.Refresh();
  EXPECT_EQ(States(model), ". p p p p");
  ASSERT_EQ(Written(), std::vector<std::string>{FrameOf(Read(DeviceRegister, 1))});
  Answer("01 03 02 0C 01");
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() == 2; }, kPatienceMs));
  EXPECT_EQ(Written().back(), FrameOf(Read(LedRegister, kStateReadQuantity)));
  Answer("01 03 06 80 09 00 06 01 81");
  EXPECT_EQ(States(model), ". . . . .");
  EXPECT_EQ(model.FirmwareVersion(), 12);
  EXPECT_EQ(model.device()->mode, UnitMode::kVacuum);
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
  session.StartAutoRead();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !port.written.isEmpty(); }, kPatienceMs));
  session.StopAutoRead();
  Answer("01 03 0E 00 96 80 09 00 06 01 81 00 00 00 00 00 00");
  EXPECT_EQ(model.display(), DisplayValueOf(0x0096));
  EXPECT_EQ(model.inputs(), InputStatesOf(0x0181));
}

// Another unit while connected: it is read as at START, at its address.
TEST_F(UnitModelTest, AnotherAddressWhileConnectedIsReadAgain) {
  model.UseAddress(BusAddress(9));
  EXPECT_EQ(Written(), std::vector<std::string>{FrameOf(UnitRequest::Read(BusAddress(9), DeviceRegister, 1))});
  EXPECT_EQ(StaleMarks(model), "sssss");
}

TEST_F(UnitModelTest, ANewConnectionKnowsNoVersionUntilItIsRead) {
  model.Take(Read(DeviceRegister, 1), kVersion12Modbus);
  session.Close();
  EXPECT_EQ(model.FirmwareVersion(), 12);
  session.Open();
  EXPECT_EQ(model.FirmwareVersion(), std::nullopt);
  // The mode shown stays, stale.
  EXPECT_EQ(model.device(), DeviceInfoOf(0x0C00));
  EXPECT_TRUE(model.state(UnitGroup::kDevice).stale);
  model.Take(Read(DeviceRegister, 1), kVersion12Modbus);
  EXPECT_EQ(model.FirmwareVersion(), 12);
}

TEST_F(UnitModelTest, TheUnitIsFollowedToTheAddressItAcknowledges) {
  QSignalSpy moved(&model, &UnitModel::AddressChanged);
  const UnitRequest change = Write(DeviceRegister, AddressChangeCommand(9));
  model.Take(change, Decode(change, Response{kWriteMultipleRegisters, {0x00, 0x64, 0x00, 0x01}}));
  EXPECT_EQ(model.address(), BusAddress(9));
  EXPECT_EQ(session.UnitAddress(), BusAddress(9));
  ASSERT_EQ(moved.size(), 1);

  // Not to 0: the broadcast address holds no unit to follow.
  const UnitRequest to_broadcast = Write(DeviceRegister, AddressChangeCommand(0));
  model.Take(to_broadcast, Decode(to_broadcast, Response{kWriteMultipleRegisters, {0x00, 0x64, 0x00, 0x01}}));
  EXPECT_EQ(model.address(), BusAddress(9));
  EXPECT_EQ(moved.size(), 1);
}

// Nothing is known of the unit while disconnected that another address
// could make less current.
TEST_F(UnitModelTest, AnAddressTypedWhileDisconnectedMarksNothing) {
  model.Take(Read(DisplayRegister, kAutoReadQuantity), Registers(DisplayRegister, kAutoReadQuantity));
  session.Close();
  model.Take(Read(DisplayRegister, kAutoReadQuantity), Registers(DisplayRegister, kAutoReadQuantity));
  ASSERT_EQ(States(model), ". . . . s");
  model.UseAddress(BusAddress(5));
  EXPECT_EQ(States(model), ". . . . s");
  EXPECT_EQ(session.UnitAddress(), BusAddress(5));
}

}  // namespace
}  // namespace kvx
