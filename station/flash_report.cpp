/*
 * Turns the end of a unit's update into a record, the record into JSON fields, and the fields into
 * one line appended to the report. The first two steps need no open file, so the fields can be
 * shown without a report; Append adds the time and the firmware's identity. That identity is
 * worked out once, in the constructor, and repeated on each line, so a line can be read by itself
 * in a file that several runs share.
 */
#include "station/flash_report.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "locale/local_time.h"
#include "locale/unit_texts.h"
#include "station/failure.h"
#include "station/unit_flash.h"

namespace kvx {

// The hash is taken over the bytes handed in, not over a second read of the file, so it still
// names these bytes if the file on disk changes later. The view borrows them for the call only.
FlashReport::FlashReport(const QString& path, const QString& firmware_path, const Bytes& firmware)
    : path_(path),
      file_(path),
      firmware_name_(QFileInfo(firmware_path).fileName()),
      firmware_sha256_(QString::fromLatin1(
          QCryptographicHash::hash(QByteArrayView(firmware.data(), static_cast<qsizetype>(firmware.size())),
                                   QCryptographicHash::Sha256)
              .toHex())),
      firmware_size_(static_cast<qint64>(firmware.size())) {
  // Unbuffered and appending: each line is one write at the end of the
  // file, whoever else appends to it.
  if (!file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
    throw StationFailure(
        StationExit::kBadSetup, error_code::kReportFile,
        QCoreApplication::translate("station", "the report %1 cannot be opened: %2").arg(path, file_.errorString()));
  }
}

FlashRecord FlashRecordOf(const QString& port, int address, const UnitFlashEnd& end, bool verifying) {
  FlashRecord record;
  record.port = port;
  record.address = address;
  record.result = end.result();
  record.error = end.error();
  record.cause = end.cause();
  record.update = end.update();
  record.exit_code = static_cast<int>(end.exit());
  record.message = end.message(port);
  record.seconds = end.seconds;
  record.resends = end.resends;
  // An empty block also keeps blocks out of the JSON, since FlashRecordFields writes the two
  // together.
  if (end.interrupted) record.block = end.block;
  record.blocks = end.blocks;
  if (verifying) {
    record.verified = end.verified;
    record.firmware_before = end.firmware_before;
    record.firmware_after = end.firmware_after;
  }
  record.check_passed = end.check_passed;
  record.inputs = end.inputs;
  return record;
}

QJsonObject FlashRecordFields(const FlashRecord& record) {
  // Seconds are rounded to the millisecond: 12.34567 becomes 12346 / 1000, so 12.346.
  QJsonObject line{{"port", record.port},
                   {"address", record.address},
                   {"result", record.result},
                   {"exit_code", record.exit_code},
                   {"seconds", std::round(record.seconds * 1000) / 1000},
                   {"resends", static_cast<int>(record.resends)}};
  if (!record.error.isEmpty()) line.insert("error", record.error);
  if (!record.cause.isEmpty()) line.insert("cause", record.cause);
  if (!record.update.isEmpty()) line.insert("update", record.update);
  if (!record.message.isEmpty()) line.insert("message", record.message);
  if (record.block) {
    line.insert("block", static_cast<int>(*record.block));
    line.insert("blocks", static_cast<int>(record.blocks));
  }
  if (record.verified) {
    // A version that was not read is written as null rather than left out, so a reader can tell it
    // from a run without verifying, which has neither key.
    const auto version = [](const std::optional<uint8_t>& v) {
      return v ? QJsonValue(FirmwareVersionText(*v)) : QJsonValue(QJsonValue::Null);
    };
    line.insert("verified", *record.verified);
    line.insert("firmware_before", version(record.firmware_before));
    line.insert("firmware_after", version(record.firmware_after));
  }
  if (record.check_passed) line.insert("check", *record.check_passed ? "passed" : "failed");
  if (record.inputs) line.insert("inputs", InputsText(*record.inputs));
  return line;
}

bool FlashReport::Append(const FlashRecord& record) {
  QJsonObject line = FlashRecordFields(record);
  line.insert("time", IsoTimeWithOffset(QDateTime::currentDateTime()));
  line.insert("file", firmware_name_);
  line.insert("sha256", firmware_sha256_);
  line.insert("size", firmware_size_);
  // Compact JSON holds no raw line break, as one inside a text is escaped, so the newline added
  // here is the only one and ends the record.
  const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
  return file_.write(bytes) == bytes.size() && file_.flush();
}

}  // namespace kvx
