#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/device_model.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/hex.h"
#include "tests/support/virtual_unit.h"

namespace kvx {

// A virtual unit on a pseudo-terminal for kvxctl to talk to, with what it
// received.
class KvxctlTest : public testing::Test {
 protected:
  std::optional<sim::VirtualUnit> unit;
  QTemporaryDir dir;

  void SetUp() override {
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
    unit->WithModel([](sim::DeviceModel& model) { model.SetTracing(true); });
  }

  QString Port() const { return QString::fromStdString(unit->port_path()); }

  Ran Run(QStringList args) {
    args << "--port" << Port();
    return Kvxctl(args);
  }

  // The unit behind a faulty line, 263 with code 1 on its display. Its
  // bootloader listens long: an update's pauses are timers, which a loaded
  // machine stretches.
  void OnAFaultyLine(const sim::Faults& faults) {
    unit->WithModel([&faults](sim::DeviceModel& model) {
      model.SetFaults(faults);
      model.state().display = 0x0507;
      model.SetListenTime(std::chrono::seconds(10));
    });
  }

  // A file in the test's own folder.
  QString Write(const QString& name, const Bytes& bytes) { return WriteFileIn(dir, name, bytes); }

  // kvxctl drains its port before it exits, but the unit reads the line in
  // rounds of its own: wait until it has taken no frame for a while.
  static void LetReadTheLine(sim::VirtualUnit& on) {
    const auto frames = [&] {
      return on.WithModel([](const sim::DeviceModel& model) { return model.frames_received(); });
    };
    uint64_t seen = frames();
    for (int quiet_rounds = 0; quiet_rounds < 10;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const uint64_t now = frames();
      quiet_rounds = now == seen ? quiet_rounds + 1 : 0;
      seen = now;
    }
  }

  // The frames the unit received, in hex, one each.
  std::vector<std::string> FramesReceived() {
    LetReadTheLine(*unit);
    std::vector<std::string> frames;
    for (const sim::TraceLine& line : unit->WithModel([](sim::DeviceModel& model) { return model.TakeTrace(); })) {
      if (line.what == "RX") frames.push_back(ToHex(line.bytes));
    }
    return frames;
  }

  // Frames for the unit that it took, each once however it ended.
  uint64_t FramesTaken() {
    LetReadTheLine(*unit);
    return unit->WithModel([](const sim::DeviceModel& model) { return model.frames_received(); });
  }
};

// Starts another virtual unit. False without a pseudo-terminal for it.
inline bool StartAnotherUnit(std::optional<sim::VirtualUnit>& another) {
  try {
    another.emplace();
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Starts a unit that stays silent in its bootloader: it hears its restart,
// and answers no block. False without a pseudo-terminal for it.
inline bool StartSilentInItsBootloader(std::optional<sim::VirtualUnit>& silent) {
  if (!StartAnotherUnit(silent)) return false;
  silent->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.silent_from_frame = 2;
    model.SetFaults(faults);
    model.SetTracing(true);
  });
  return true;
}

}  // namespace kvx
