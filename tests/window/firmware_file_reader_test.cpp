// Reading a firmware file: a read that fails part-way is no file at all.
#include <gtest/gtest.h>

#include <QBuffer>

#include "session/firmware_file_reader.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

// A device that hands out its bytes up to a point, then fails as a disk or a
// network share does.
class FailingDevice : public QBuffer {
 public:
  FailingDevice(const QByteArray& bytes, qint64 fail_at) : fail_at_(fail_at) {
    setData(bytes);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }

 protected:
  qint64 readData(char* data, qint64 max) override {
    if (pos() >= fail_at_) {
      setErrorString("Input/output error");
      return -1;
    }
    return QBuffer::readData(data, std::min(max, fail_at_ - pos()));
  }

 private:
  qint64 fail_at_;
};

TEST(FirmwareFileReader, ReadsTheWholeFile) {
  FailingDevice file(QByteArray::fromHex("6B76781277"), 5);
  EXPECT_EQ(ToHex(ReadFirmwareBytes(file, 5)), "6B 76 78 12 77");
}

TEST(FirmwareFileReader, FailureAfterThreeBytesIsReportedWithTheSystemsWords) {
  FailingDevice file(QByteArray::fromHex("6B76781277"), 3);
  try {
    ReadFirmwareBytes(file, 5);
    FAIL() << "a read that failed part-way was taken";
  } catch (const FirmwareFileError& e) {
    EXPECT_STREQ(e.what(), "Input/output error");
  }
}

TEST(FirmwareFileReader, FileShorterThanItsSizeIsRefused) {
  FailingDevice file(QByteArray::fromHex("6B7678"), 100);
  EXPECT_THROW(ReadFirmwareBytes(file, 5), FirmwareFileError);
}

// Enough to know that it is too big, and no more.
TEST(FirmwareFileReader, LongerFileIsReadOnlyUpToOneByteBeyondTheLargestSize) {
  FailingDevice file(QByteArray(70000, 'x'), 70000);
  EXPECT_EQ(ReadFirmwareBytes(file, 70000).size(), 65536u);
}

TEST(FirmwareFileReader, EmptyFileReadsAsNoBytes) {
  FailingDevice file(QByteArray(), 0);
  EXPECT_TRUE(ReadFirmwareBytes(file, 0).empty());
}

}  // namespace
}  // namespace kvx
