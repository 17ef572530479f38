/*
 * Runs the request builder and the response receiver against libmodbus, which answers on its own
 * thread at the far end of a pseudo-terminal. For each row the test sends a request, feeds what
 * comes back to one receiver until a response is handed over, and compares the raw bytes, the
 * parsed response and, after a write, the register the unit holds. The register table is shared by
 * both threads under a mutex. All rows use the same unit in order, so a value written by one row
 * is still there for the next.
 */
#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "link/request_frame.h"
#include "link/response_receiver.h"
#include "registers/register_map.h"
#include "sim/pseudo_terminal.h"
#include "tests/link/response_text.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

using namespace std::chrono_literals;

constexpr uint8_t kUnit = 1;
constexpr int kHoldingRegisters = 128;  // kDeviceRegister (100) included

// libmodbus as an independent RTU unit on the far end of a pseudo-terminal.
class LibmodbusUnit {
 public:
  // The destructor does not run when a constructor throws, so each failure path frees what was
  // acquired before it. The thread starts last because Serve uses the context and the mapping at
  // once.
  explicit LibmodbusUnit(const std::string& port) {
    context_ = modbus_new_rtu(port.c_str(), 115200, 'N', 8, 1);
    if (context_ == nullptr) throw std::runtime_error("modbus_new_rtu: " + Error());
    modbus_set_slave(context_, kUnit);
    // modbus_receive returns now and then, so that the loop sees the stop flag.
    modbus_set_indication_timeout(context_, 0, 50'000);
    if (modbus_connect(context_) != 0) {
      // Taken first, since the clean-up calls below may overwrite errno.
      const std::string error = Error();
      modbus_free(context_);
      throw std::runtime_error("modbus_connect: " + error);
    }
    // Only holding registers exist here, at addresses 0 to 127; the zeros are the counts of the
    // other three Modbus tables.
    mapping_ = modbus_mapping_new(0, 0, kHoldingRegisters, 0);
    if (mapping_ == nullptr) {
      const std::string error = Error();
      modbus_close(context_);
      modbus_free(context_);
      throw std::runtime_error("modbus_mapping_new: " + error);
    }
    thread_ = std::thread([this] { Serve(); });
  }

  // The thread must have ended before the mapping and the context it uses are freed. On an idle
  // line the join waits up to about 50 ms, until modbus_receive times out and the loop sees stop_.
  ~LibmodbusUnit() {
    stop_ = true;
    thread_.join();
    modbus_mapping_free(mapping_);
    modbus_close(context_);
    modbus_free(context_);
  }

  LibmodbusUnit(const LibmodbusUnit&) = delete;
  LibmodbusUnit& operator=(const LibmodbusUnit&) = delete;

  // Locked because Serve works on the same table from its own thread. The address is a plain index
  // and must be below kHoldingRegisters.
  uint16_t Register(uint16_t address) {
    std::lock_guard lock(mutex_);
    return mapping_->tab_registers[address];
  }
  void SetRegister(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    mapping_->tab_registers[address] = value;
  }

 private:
  static std::string Error() { return modbus_strerror(errno); }

  void Serve() {
    std::array<uint8_t, MODBUS_RTU_MAX_ADU_LENGTH> request{};
    while (!stop_) {
      const int length = modbus_receive(context_, request.data());
      if (length <= 0) continue;  // timed out, or addressed to another unit
      // Held for the whole reply, which both stores written values and sends the answer. A test
      // that already has the answer and calls Register therefore waits until the store is done.
      std::lock_guard lock(mutex_);
      modbus_reply(context_, request.data(), length, mapping_);
    }
  }

  modbus_t* context_ = nullptr;
  modbus_mapping_t* mapping_ = nullptr;
  std::mutex mutex_;
  // Atomic because the destructor sets it while Serve polls it without the lock.
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Outside the range of a 16-bit register, so it cannot be mistaken for a value.
constexpr int kNoWrite = -1;
// With two bits for each entry, the first one lowest, this makes 1 + (2 << 2) + (2 << 14) =
// 0x8009, as the write_leds row expects.
constexpr std::array<uint8_t, 8> kLeds = {1, 2, 0, 0, 0, 0, 0, 2};

struct InteropCase {
  const char* name;
  uint8_t function;
  uint16_t reg;
  Bytes payload;
  const char* answer;  // as libmodbus sends it
  int value_after;     // what libmodbus holds after a write
};

// Reads come first: they see the values set up below, before any write.
const InteropCase kCases[] = {
    {"read_display", kReadHoldingRegisters, kDisplayRegister, ReadPayload(kOneRegister), "01 03 02 05 07 FA D6",
     kNoWrite},
    {"automatic_read", kReadHoldingRegisters, kDisplayRegister, ReadPayload(kAutoReadQuantity),
     "01 03 0E 05 07 00 00 00 00 01 81 00 00 00 00 00 00 B1 93", kNoWrite},
    {"vacuum_group_read", kReadHoldingRegisters, kDisplayRegister, ReadPayload(kVacuumReadQuantity),
     "01 03 0A 05 07 00 00 00 00 01 81 00 00 43 42", kNoWrite},
    {"read_inputs", kReadHoldingRegisters, kInputRegister, ReadPayload(kOneRegister), "01 03 02 01 81 79 B4", kNoWrite},
    {"read_device", kReadHoldingRegisters, kDeviceRegister, ReadPayload(kOneRegister), "01 03 02 0C 01 7C 84",
     kNoWrite},
    {"write_display", kWriteMultipleRegisters, kDisplayRegister,
     WritePayload(DisplayWord(42, {DigitCode::kAnyDigit, DigitCode::kDigit, DigitCode::kBlank})),
     "01 10 00 01 00 01 50 09", 0x8C2A},
    {"write_leds", kWriteMultipleRegisters, kLedRegister, WritePayload(LedWord(kLeds)), "01 10 00 02 00 01 A0 09",
     0x8009},
    {"write_outputs", kWriteMultipleRegisters, kOutputRegister, WritePayload(OutputWord(true, false, true)),
     "01 10 00 03 00 01 F1 C9", 0x0005},
    {"set_mode", kWriteMultipleRegisters, kDeviceRegister, WritePayload(ModeCommand(UnitMode::kDispenser)),
     "01 10 00 64 00 01 40 16", 0x0008},
    {"change_address", kWriteMultipleRegisters, kDeviceRegister, WritePayload(AddressChangeCommand(5)),
     "01 10 00 64 00 01 40 16", 0x0502},
    {"reset", kWriteMultipleRegisters, kDeviceRegister, WritePayload(ResetCommand()), "01 10 00 64 00 01 40 16",
     0x0001},
};

TEST(LibmodbusInteropTest, EveryAnswerOfAnIndependentUnitAccepted) {
  // Declared before the unit and so destroyed after it: the libmodbus thread has stopped by the
  // time the line goes away.
  std::optional<sim::PseudoTerminal> line;
  std::optional<LibmodbusUnit> unit;
  try {
    line.emplace();  // the unit side held open, so the line never hangs up
    unit.emplace(line->device_path());
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no pseudo-terminal for libmodbus: " << e.what();
  }
  // Registers travel high byte first, so 0x0507 is read as 05 07. The automatic_read row gets
  // seven registers, 0E bytes, with 0x0181 as the fourth word.
  unit->SetRegister(kDisplayRegister, 0x0507);
  unit->SetRegister(kInputRegister, 0x0181);
  unit->SetRegister(kDeviceRegister, 0x0C01);

  ResponseReceiver receiver;
  for (const InteropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    receiver.Reset();
    ASSERT_TRUE(line->Write(BuildRequestFrame(kUnit, c.function, c.reg, c.payload)));

    // Fed in whatever chunks the line delivers, until the answer is taken.
    Bytes received;
    std::optional<Response> response;
    // One deadline for the whole answer, so that an answer that never completes fails the
    // assertion below instead of looping forever.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!response && std::chrono::steady_clock::now() < give_up) {
      const Bytes chunk = line->Read(100ms);
      received.insert(received.end(), chunk.begin(), chunk.end());
      receiver.Append(chunk);
      response = receiver.ParseResponse(kUnit);
    }
    ASSERT_TRUE(response.has_value()) << "received " << ToHex(received);
    EXPECT_EQ(ToHex(received), c.answer);
    const Bytes answer = FromHex(c.answer);
    // Byte 1 is the function code; the data runs from byte 2 up to the two CRC bytes and keeps the
    // byte count. 01 03 02 05 07 FA D6 gives code 03 with data 02 05 07.
    EXPECT_EQ(ResponseText(*response), ResponseText({answer[1], Bytes(answer.begin() + 2, answer.end() - 2)}));
    // A write answer repeats only the start register and the count, so set_mode, change_address
    // and reset all expect the same bytes. Only the register shows which value was sent.
    if (c.value_after != kNoWrite) {
      EXPECT_EQ(unit->Register(c.reg), c.value_after);
    }
  }
}

}  // namespace
}  // namespace kvx
