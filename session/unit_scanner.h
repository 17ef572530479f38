#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "registers/bus_address.h"
#include "registers/unit_answer.h"

namespace kvx {

class Session;
class UnitReply;

// A unit that answered a scan.
struct FoundUnit {
  BusAddress address;
  std::optional<DeviceInfo> device;  // none when the unit refused the read
  bool operator==(const FoundUnit&) const = default;
};

enum class ScanEnd { kDone, kCancelled, kLineLost };

// Finds the units on an open session's line: asks each address of a range
// once for its device register, one request at a time, and reports who
// answered. Nothing waits: each answer, or its answer time running out,
// sends the next request. Each probe carries its own address and answer
// time: nothing of the session is changed, and automatic reading is left as
// it was (its ticks are skipped while the scan has the line).
class UnitScanner : public QObject {
  Q_OBJECT

 public:
  static constexpr uint8_t kFirstAddress = BusAddress::kFirstUnit;
  // Every address the tool can give a unit, the ones above 247 included.
  static constexpr uint8_t kLastAddress = BusAddress::kLastAccepted;

  explicit UnitScanner(Session& session, QObject* parent = nullptr);
  // A scan still running is cancelled (Finished is not emitted).
  ~UnitScanner() override;

  // Starts asking from..to (1..255, from <= to) on the open session.
  // Throws std::invalid_argument for a bad range. A probe the port refuses
  // ends the scan kLineLost (the session reports the failure).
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
  void TakeReply(const UnitReply& reply);
  void Continue();
  void End(ScanEnd end, bool tell);

  Session& session_;
  bool running_ = false;
  int from_ = 0;
  int to_ = 0;
  int next_ = 0;
  // The probe on the line: a reply of an earlier scan is none of this one's.
  QPointer<UnitReply> probe_;
  std::vector<FoundUnit> found_;
  QMetaObject::Connection line_lost_;
};

}  // namespace kvx
