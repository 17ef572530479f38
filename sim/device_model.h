#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "sim/answer_line.h"
#include "sim/bootloader_session.h"
#include "sim/faults.h"
#include "sim/inputs_pattern.h"
#include "sim/line_time.h"
#include "sim/unit_registers.h"

namespace kvx::sim {

enum class UnitMode { kModbus, kBootloader };

// One line of what the unit saw and did, for a verbose log.
struct TraceLine {
  Clock::time_point at;
  std::string what;  // "RX", "TX", "dropped", "ack lost", "bootloader", ...
  Bytes bytes;
};

// The virtual KVX unit without any I/O: bytes in, answers out, time given by
// the caller. A Modbus RTU unit that a reset turns into its bootloader for a
// while.
class DeviceModel {
 public:
  static constexpr std::chrono::milliseconds kDefaultListenTime{3000};

  void Feed(std::span<const uint8_t> bytes, Clock::time_point now);
  // Lets time pass: the bootloader gives up listening.
  void Tick(Clock::time_point now);
  // Answer pieces that are due by now, each to be written on its own.
  std::vector<Chunk> TakeOutput(Clock::time_point now);
  // When the model next has something to do without new bytes.
  std::optional<Clock::time_point> NextWakeUp() const;

  UnitState& state() { return state_; }
  const UnitState& state() const { return state_; }
  const Faults& faults() const { return faults_; }
  void SetFaults(Faults faults);
  void SetListenTime(std::chrono::milliseconds time) { listen_time_ = time; }
  // Power comes back after a cut in the middle of an update: the firmware is
  // half written, so the bootloader waits, however long, until an update is
  // complete.
  void PowerOnInBootloader();
  // Inputs that change by themselves: each request is served with the
  // inputs of its time. None: they stay as state() holds them.
  void SetInputsPattern(std::optional<InputsPattern> pattern) { inputs_pattern_ = pattern; }
  const std::optional<InputsPattern>& inputs_pattern() const { return inputs_pattern_; }

  UnitMode mode() const { return mode_; }
  // The image of the last update that ended with the end frame.
  const Bytes& image() const { return image_; }
  uint64_t updates_completed() const { return updates_completed_; }
  // Frames with a good CRC or sum, for this unit or broadcast.
  uint64_t frames_received() const { return frames_received_; }
  // Bootloader data frames that reached the unit, lost or not.
  uint64_t data_frames_received() const { return data_frames_received_; }

  // The line is closed: by the hang-up fault or by HangUp(). The server of
  // the line closes it; the model takes and sends nothing more.
  bool line_closed() const { return line_closed_; }
  void HangUp();

  void SetTracing(bool on) { tracing_ = on; }
  std::vector<TraceLine> TakeTrace();

 private:
  void TakeByte(uint8_t byte, Clock::time_point at);
  void HandleRequest(std::span<const uint8_t> frame, Clock::time_point at);
  void HandleBootFrame(std::span<const uint8_t> frame, Clock::time_point at);
  void CarryOut(uint16_t command, Clock::time_point at);
  // False when the frame closed the line instead.
  bool CountFrame(std::span<const uint8_t> frame, Clock::time_point at);
  // A Modbus answer's frame, from the function code on, as the answer
  // faults leave it.
  Bytes Damaged(const Bytes& answer) const;
  void Answer(std::span<const uint8_t> answer, Clock::time_point at);
  void Discard(size_t count, Clock::time_point at);
  void EnterModbus();
  void Trace(Clock::time_point at, std::string what, std::span<const uint8_t> bytes = {});

  UnitState state_;
  Faults faults_;
  UnitMode mode_ = UnitMode::kModbus;
  std::chrono::milliseconds listen_time_ = kDefaultListenTime;
  std::optional<InputsPattern> inputs_pattern_;
  Clock::time_point listen_until_{};
  bool held_in_bootloader_ = false;  // no firmware to go back to
  BootloaderSession session_;
  Bytes image_;
  uint64_t updates_completed_ = 0;
  uint64_t frames_received_ = 0;
  uint64_t data_frames_received_ = 0;
  uint64_t acks_ = 0;
  bool line_closed_ = false;
  Bytes received_;
  Clock::time_point receive_busy_until_{};
  AnswerLine answers_;
  bool tracing_ = false;
  std::vector<TraceLine> trace_;
};

}  // namespace kvx::sim
