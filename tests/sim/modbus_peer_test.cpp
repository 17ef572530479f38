// The virtual unit on a pseudo-terminal, with libmodbus as an independent
// master.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <modbus.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "tests/sim/model_driver.h"
#include "tests/support/hex.h"
#include "tests/support/virtual_unit.h"

namespace kvx::sim {
namespace {

using ModbusContext = std::unique_ptr<modbus_t, decltype([](modbus_t* ctx) {
                                        // The close comes first, because modbus_free releases the
                                        // context that still holds the port's descriptor.
                                        modbus_close(ctx);
                                        modbus_free(ctx);
                                      })>;

class ModbusPeer : public testing::Test {
 protected:
  void SetUp() override {
    try {
      unit_.emplace();
    } catch (const std::exception& e) {
      // GTEST_SKIP returns from SetUp and keeps the test body from running, so no body ever finds
      // unit_ empty.
      GTEST_SKIP() << "no pseudo-terminal: " << e.what();
    }
    unit_->WithModel([](DeviceModel& model) {
      model.state().display = 0x0507;
      model.state().inputs = 0x0181;
    });
    master_ = Connect(1);
  }

  ModbusContext Connect(int unit) {
    ModbusContext ctx(modbus_new_rtu(unit_->port_path().c_str(), 115200, 'N', 8, 1));
    if (!ctx) return ctx;
    modbus_set_slave(ctx.get(), unit);
    // libmodbus keeps its own frame timing; the unit may be slow under a
    // sanitizer, so both waits are generous.
    modbus_set_response_timeout(ctx.get(), 5, 0);
    modbus_set_byte_timeout(ctx.get(), 1, 0);
    // EXPECT and not ASSERT, as an ASSERT cannot return out of a function with a result. A failed
    // connect is recorded as a failure and the context is still handed back.
    EXPECT_EQ(modbus_connect(ctx.get()), 0) << modbus_strerror(errno);
    return ctx;
  }

  // Declared before master_ and so destroyed after it: the master closes its end while the unit
  // still exists.
  std::optional<VirtualUnit> unit_;
  ModbusContext master_;
};

struct ReadCase {
  const char* name;
  int first;
  int count;
  // Needs exactly count entries: the test sizes its read buffer from this vector, and libmodbus
  // writes count registers into it.
  std::vector<uint16_t> values;
};

class ModbusPeerReads : public ModbusPeer, public testing::WithParamInterface<ReadCase> {};

TEST_P(ModbusPeerReads, ReturnTheUnitsRegisters) {
  std::vector<uint16_t> values(GetParam().values.size());
  ASSERT_EQ(modbus_read_registers(master_.get(), GetParam().first, GetParam().count, values.data()), GetParam().count)
      << modbus_strerror(errno);
  EXPECT_EQ(values, GetParam().values);
}

// SetUp fills just the display and the inputs, so seven registers from 1 read as 0x0507, two
// zeros, 0x0181 at register 4, then three zeros.
INSTANTIATE_TEST_SUITE_P(Unit, ModbusPeerReads,
                         testing::Values(ReadCase{"display", 1, 1, {0x0507}}, ReadCase{"inputs", 4, 1, {0x0181}},
                                         ReadCase{"device", 100, 1, {0x0C00}},
                                         ReadCase{"seven_from_the_display", 1, 7, {0x0507, 0, 0, 0x0181, 0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WriteCase {
  const char* name;
  int reg;
  uint16_t value;
  // Reads the written value back out of the model, in the form it had on the wire.
  uint16_t (*held)(const DeviceModel&);
};

class ModbusPeerWrites : public ModbusPeer, public testing::WithParamInterface<WriteCase> {};

TEST_P(ModbusPeerWrites, AreAnsweredAndKept) {
  const uint16_t value = GetParam().value;
  ASSERT_EQ(modbus_write_registers(master_.get(), GetParam().reg, 1, &value), 1) << modbus_strerror(errno);
  EXPECT_EQ(unit_->WithModel([](const DeviceModel& model) { return GetParam().held(model); }), value);
}

// Register 100 takes the mode shifted left by two: 0x0008 is kept as mode 2, and 2 << 2 gives 8
// again for the comparison.
INSTANTIATE_TEST_SUITE_P(
    Unit, ModbusPeerWrites,
    testing::Values(WriteCase{"display", 1, 0x0507, [](const DeviceModel& m) { return m.state().display; }},
                    WriteCase{"leds", 2, 0x8009, [](const DeviceModel& m) { return m.state().leds; }},
                    WriteCase{"outputs", 3, 0x0005, [](const DeviceModel& m) { return m.state().outputs; }},
                    WriteCase{"mode_dozownik", 100, 0x0008,
                              [](const DeviceModel& m) { return uint16_t(m.state().mode << 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Register 50 does not exist; register 4, the inputs, can be read but not written. Both requests
// get exception 02, which libmodbus reports as -1 with EMBXILADD in errno.
TEST_F(ModbusPeer, UnknownRegisterIsAnIllegalAddress) {
  uint16_t value = 0;
  EXPECT_EQ(modbus_read_registers(master_.get(), 50, 1, &value), -1);
  EXPECT_EQ(errno, EMBXILADD);
  EXPECT_EQ(modbus_write_registers(master_.get(), 4, 1, &value), -1);
  EXPECT_EQ(errno, EMBXILADD);
}

TEST_F(ModbusPeer, AddressChangeTakesEffectAfterTheAnswer) {
  // The high byte, 5, is the new address and the low byte, 2, the command. The master still speaks
  // to address 1, so the answer has to come from there.
  const uint16_t command = 0x0502;
  ASSERT_EQ(modbus_write_registers(master_.get(), 100, 1, &command), 1) << modbus_strerror(errno);
  // Closes the port before it is opened again for address 5, so that two contexts never read from
  // one line.
  master_.reset();
  ModbusContext moved = Connect(5);
  uint16_t value = 0;
  ASSERT_EQ(modbus_read_registers(moved.get(), 100, 1, &value), 1) << modbus_strerror(errno);
  EXPECT_EQ(value, 0x0C00);
}

// The answer is 7 bytes: a 20 ms delay and six gaps of 2 ms make about 32 ms, far inside the 5 s
// and 1 s that Connect allows.
TEST_F(ModbusPeer, AnswersSplitAndLateStillArriveWhole) {
  unit_->WithModel([](DeviceModel& model) {
    Faults faults;
    faults.split = SplitMode::kOneByte;
    faults.chunk_gap = std::chrono::milliseconds(2);
    faults.answer_delay = std::chrono::milliseconds(20);
    model.SetFaults(faults);
  });
  uint16_t value = 0;
  ASSERT_EQ(modbus_read_registers(master_.get(), 4, 1, &value), 1) << modbus_strerror(errno);
  EXPECT_EQ(value, 0x0181);
}

TEST_F(ModbusPeer, HangUpEndsTheConversation) {
  unit_->HangUp();
  EXPECT_FALSE(unit_->line_open());
  uint16_t value = 0;
  EXPECT_EQ(modbus_read_registers(master_.get(), 1, 1, &value), -1);
}

// The bootloader through the line: libmodbus resets the unit, then the
// blocks go out raw, as the tool's own transfer sends them.
TEST_F(ModbusPeer, FirmwareUpdateOverTheLine) {
  const uint16_t reset = 0x0001;
  ASSERT_EQ(modbus_write_registers(master_.get(), 100, 1, &reset), 1) << modbus_strerror(errno);
  // The reset is answered before the bootloader is known to run. A block sent too early would meet
  // the Modbus side, which drops bytes that make no frame.
  ASSERT_TRUE(unit_->WaitFor([](const DeviceModel& m) { return m.mode() == UnitMode::kBootloader; }));

  // Borrowed from master_, which still closes it. modbus_connect has already put the port in raw
  // mode, so the block's bytes pass unaltered.
  const int fd = modbus_get_socket(master_.get());
  // 133 bytes: four of header, 128 of data and the sum. Here the sum is 307 + 128 * 165 = 21427,
  // whose low byte is 0xB3.
  const Bytes frame = BlockFrame(0, Bytes(128, 0xA5));
  ASSERT_EQ(write(fd, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  pollfd ready{fd, POLLIN, 0};
  // libmodbus opens the port non-blocking, so a read without this wait could fail before the
  // acknowledgement is there.
  ASSERT_EQ(poll(&ready, 1, 10'000), 1) << "no acknowledgement";
  uint8_t ack = 0;
  ASSERT_EQ(read(fd, &ack, 1), 1);
  EXPECT_EQ(ack, 0x21);

  // Framed by the same rule as a block: length 1, one byte, then the sum, 4D + 66 + 01 + 4B = FF.
  const Bytes end = FromHex("4D 66 01 4B FF");
  ASSERT_EQ(write(fd, end.data(), end.size()), static_cast<ssize_t>(end.size()));
  ASSERT_TRUE(unit_->WaitFor([](const DeviceModel& m) { return m.updates_completed() == 1; }));
  EXPECT_EQ(unit_->WithModel([](const DeviceModel& m) { return m.image(); }), Bytes(128, 0xA5));
}

}  // namespace
}  // namespace kvx::sim
