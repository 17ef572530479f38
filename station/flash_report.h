#pragma once

#include <QFile>
#include <QJsonObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "link/bytes.h"

namespace kvx {

struct UnitFlashEnd;

// How one unit's update ended: its line in the report, and under --json.
struct FlashRecord {
  QString port;
  int address = 0;
  QString result;  // done, already, failed or interrupted
  QString error;   // failed: the failure's stable code
  QString cause;   // ... and for a unit that did not answer, why ("garbled")
  QString update;  // the update's own end; empty when none began
  int exit_code = 0;
  QString message;  // empty when done
  double seconds = 0;
  unsigned resends = 0;
  // Interrupted: blocks acknowledged, of the file's.
  std::optional<size_t> block;
  size_t blocks = 0;
  // With verifying only: the check, and the versions read before and after
  // (none when the unit did not answer).
  std::optional<bool> verified;
  std::optional<uint8_t> firmware_before;
  std::optional<uint8_t> firmware_after;
  // With the end-of-line check, once it ran.
  std::optional<bool> check_passed;
  std::optional<uint16_t> inputs;
};

// A unit's line from how its update ended; with verifying, the check and
// the versions too.
FlashRecord FlashRecordOf(const QString& port, int address, const UnitFlashEnd& end, bool verifying);

// What a unit's line says of it, the same in the report and under --json.
QJsonObject FlashRecordFields(const FlashRecord& record);

// flash --report: a production line's record, one JSON line per unit
// appended to a file that earlier runs wrote to as well.
class FlashReport {
 public:
  // Opens the file for appending, before anything is sent: bad usage when
  // it cannot be.
  FlashReport(const QString& path, const QString& firmware_path, const Bytes& firmware);

  // The line in one write, flushed at once; false when it could not be.
  bool Append(const FlashRecord& record);
  QString ErrorText() const { return file_.errorString(); }
  const QString& path() const { return path_; }

 private:
  QString path_;
  QFile file_;
  QString firmware_name_;
  QString firmware_sha256_;
  qint64 firmware_size_;
};

}  // namespace kvx
