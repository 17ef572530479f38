// kvxctl on network ports: a real ser2net in front of the virtual unit's
// pseudo-terminal, raw TCP and RFC 2217; kvxctl in the test's process.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/hex.h"
#include "tests/support/ser2net.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A 64 KiB file, the largest there is: "kvx", the payload and its check byte.
constexpr size_t kLargestPayload = 64 * 1024 - 1 - 4;

// Every byte value, 0xFF among them: RFC 2217 must double it on the way out.
Bytes PayloadWithEveryByte(size_t count) {
  Bytes payload(count);
  for (size_t i = 0; i < count; ++i) payload[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return payload;
}

// The image a unit holds after an update: the payload padded to whole blocks.
Bytes ImageOf(Bytes payload) {
  payload.resize((payload.size() + 127) / 128 * 128, 0xFF);
  return payload;
}

struct ModeCase {
  const char* name;
  Ser2net::Mode mode;
};

class NetworkTest : public testing::TestWithParam<ModeCase> {
 protected:
  std::optional<sim::VirtualUnit> unit;
  QTemporaryDir dir;

  void SetUp() override {
    if (Ser2net::Program().isEmpty()) GTEST_SKIP() << "ser2net is not installed (scripts/install-deps adds it)";
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
    unit->WithModel([](sim::DeviceModel& model) { model.SetTracing(true); });
  }

  Ser2net::Forward ForwardTo(const sim::VirtualUnit& to) const {
    return {QString::fromStdString(to.port_path()), GetParam().mode};
  }

  QString Write(const QString& name, const Bytes& bytes) { return WriteFileIn(dir, name, bytes); }

  // The frames the unit received, in hex, once it has taken no frame for a while.
  static std::vector<std::string> FramesReceived(sim::VirtualUnit& from) {
    uint64_t seen = from.WithModel([](const sim::DeviceModel& m) { return m.frames_received(); });
    for (int quiet_rounds = 0; quiet_rounds < 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const uint64_t now = from.WithModel([](const sim::DeviceModel& m) { return m.frames_received(); });
      quiet_rounds = now == seen ? quiet_rounds + 1 : 0;
      seen = now;
    }
    std::vector<std::string> frames;
    for (const sim::TraceLine& line : from.WithModel([](sim::DeviceModel& m) { return m.TakeTrace(); })) {
      if (line.what == "RX") frames.push_back(ToHex(line.bytes));
    }
    return frames;
  }
};

TEST_P(NetworkTest, ReadAndWriteReachTheUnit) {
  Ser2net server({ForwardTo(*unit)});

  const Ran read = Kvxctl({"read", "device", "--port", server.name()});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.out.rfind("firmware 0.12 mode ", 0), 0u) << read.out;

  const Ran write = Kvxctl({"leds", "green,red,off,off,off,off,off,red", "--port", server.name()});
  EXPECT_EQ(write.exit_code, 0) << write.err;
  EXPECT_EQ(write.out, "ok\n");
  const std::vector<std::string> frames = FramesReceived(*unit);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back(), "01 10 00 02 00 01 02 80 09 06 74");
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& m) { return m.state().leds; }), 0x8009);
}

// The scan starts once the port has connected. Through the network a
// loaded machine may take longer than the quick answer time of a scan.
TEST_P(NetworkTest, ScanFindsTheUnit) {
  Ser2net server({ForwardTo(*unit)});
  Timings timings = QuickTimings();
  timings.scan_answer_time = std::chrono::milliseconds(500);
  const Ran ran = Kvxctl({"scan", "--from", "1", "--to", "2", "--port", server.name()}, timings);
  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  EXPECT_EQ(ran.out.rfind("address 1 firmware 0.12 mode ", 0), 0u) << ran.out;
}

TEST_P(NetworkTest, A64KiBUpdateArrivesIntact) {
  Ser2net server({ForwardTo(*unit)});
  const Bytes payload = PayloadWithEveryByte(kLargestPayload);

  const Ran ran = Kvxctl({"flash", Write("update.kvx", FirmwareFileOf(payload)), "--port", server.name()});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& m) { return m.updates_completed() == 1; }));
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& m) { return m.image(); }), ImageOf(payload));
}

TEST_P(NetworkTest, TwoUnitsFlashedAtOnceThroughTwoPorts) {
  std::optional<sim::VirtualUnit> second;
  try {
    second.emplace();
  } catch (const std::exception& e) {
    GTEST_SKIP() << "no second pseudo-terminal: " << e.what();
  }
  Ser2net server({ForwardTo(*unit), ForwardTo(*second)});
  const Bytes payload = PayloadWithEveryByte(20 * 128 + 5);

  const Ran ran = Kvxctl(
      {"flash", Write("update.kvx", FirmwareFileOf(payload)), "--port", server.name(0), "--port", server.name(1)});

  EXPECT_EQ(ran.exit_code, 0) << ran.err;
  for (sim::VirtualUnit* flashed : {&*unit, &*second}) {
    ASSERT_TRUE(flashed->WaitFor([](const sim::DeviceModel& m) { return m.updates_completed() == 1; }));
    EXPECT_EQ(flashed->WithModel([](const sim::DeviceModel& m) { return m.image(); }), ImageOf(payload));
  }
  EXPECT_NE(ran.out.find(server.name(0).toStdString() + "\tok"), std::string::npos) << ran.out;
  EXPECT_NE(ran.out.find(server.name(1).toStdString() + "\tok"), std::string::npos) << ran.out;
}

// ser2net stopped while blocks go out: the line is lost, told once, exit 4.
TEST_P(NetworkTest, ServerStoppedInTheMiddleOfAnUpdate) {
  Ser2net server({ForwardTo(*unit)});
  const QString file = Write("update.kvx", FirmwareFileOf(PayloadWithEveryByte(kLargestPayload)));

  InProcessKvxctl kvxctl({"flash", file, "--port", server.name()});
  ASSERT_TRUE(kvxctl.SpinUntil(
      [&] { return unit->WithModel([](const sim::DeviceModel& m) { return m.frames_received() > 20; }); }, 30000));
  server.Stop();
  const Ran ran = kvxctl.Finish();

  const std::string& err = ran.err;
  EXPECT_EQ(ran.exit_code, 4) << err;
  EXPECT_EQ(Count(err, "Connection lost on network port " + server.name().toStdString()), 1u) << err;
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& m) { return m.updates_completed(); }), 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, NetworkTest,
                         testing::Values(ModeCase{"raw_tcp", Ser2net::Mode::kRaw},
                                         ModeCase{"rfc2217", Ser2net::Mode::kRfc2217}),
                         [](const auto& info) { return std::string(info.param.name); });

// A port nobody serves: refused at once, exit 4, the system's error number
// and what to do about it.
TEST(NetworkPortOpen, RefusedConnectionIsAPortError) {
  const Ran ran = Kvxctl({"read", "device", "--port", "tcp://127.0.0.1:1"});
  EXPECT_EQ(ran.exit_code, 4);
  EXPECT_EQ(ran.err,
            "kvxctl: tcp://127.0.0.1:1: Unable to open com port (Error: 111)\n"
            "kvxctl: tcp://127.0.0.1:1: nothing listens there: start the serial port server on that host, or check "
            "the host and the port number\n");
}

}  // namespace
}  // namespace kvx
