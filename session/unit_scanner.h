#pragma once

#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/bytes.h"

namespace kvx {

class Session;

// A unit that answered a scan.
struct FoundUnit {
  uint8_t address = 0;
  std::string firmware_version;
  int mode_index = 0;  // 0..255 as DeviceReading has it; -1 when the unit refused the read
  bool operator==(const FoundUnit&) const = default;
};

enum class ScanEnd { kDone, kCancelled, kLineLost };

// Finds the units on an open session's line: asks each address of a range
// once for its device register, one request at a time, and reports who
// answered. Nothing waits: each answer, or its answer time running out,
// sends the next request. The session's answer time and attempts are
// restored at the end; its slave address is changed only while a request
// is built, and automatic reading is left as it was (its ticks are skipped
// while the scan has the line).
class UnitScanner : public QObject {
  Q_OBJECT

 public:
  static constexpr uint8_t kFirstAddress = 1;
  static constexpr uint8_t kLastAddress = 247;

  explicit UnitScanner(Session& session, QObject* parent = nullptr);
  // A scan still running is cancelled (Finished is not emitted).
  ~UnitScanner() override;

  // Starts asking from..to (1..247, from <= to) on the open session.
  // Throws std::invalid_argument for a bad range, ComPortError when the
  // first request cannot be written (nothing is left changed).
  void Start(uint8_t from, uint8_t to);
  // Ends the scan now: Finished(kCancelled).
  void Cancel();
  bool Running() const { return running_; }
  const std::vector<FoundUnit>& found() const { return found_; }

 signals:
  // Address number asked of total (1-based), as each request is given.
  void Progressed(int asked, int total, int address);
  void UnitFound(const kvx::FoundUnit& unit);
  void Finished(kvx::ScanEnd end);

 private:
  void AskNext();
  void TakeAnswer(uint8_t function_code, const Bytes& data);
  void TakeSilence(const Bytes& request);
  void Continue();
  void End(ScanEnd end, bool tell);

  Session& session_;
  bool running_ = false;
  int from_ = 0;
  int to_ = 0;
  int next_ = 0;
  // The probe written last and whether it still waits for its answer:
  // answers to anything written before it belong to somebody else.
  Bytes probe_;
  int probe_address_ = 0;
  bool probe_on_line_ = false;
  std::vector<FoundUnit> found_;
  std::chrono::milliseconds saved_answer_time_{0};
  int saved_attempts_ = 1;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace kvx
