/*
 * Checks how a QSerialPort error and its text together become one system error number, as Linux
 * counts them. Each row of the table runs as a test of its own through the single parameterised
 * body, so a new case needs only a new row.
 */
#include "session/open_error_number.h"

#include <gtest/gtest.h>

namespace kvx {
namespace {

// The error value alone does not settle the number: PermissionError gives 13 with "Permission
// denied" but 16 with "Device or resource busy". Where the text is in other words the error value
// decides, as DeviceNotFoundError does with 2.
struct OpenErrorCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  QSerialPort::SerialPortError error;
  const char* text;
  int number;
};

class OpenErrorNumberTest : public testing::TestWithParam<OpenErrorCase> {};

TEST_P(OpenErrorNumberTest, NamesTheSystemError) {
  EXPECT_EQ(OpenErrorNumber(GetParam().error, QString::fromUtf8(GetParam().text)), GetParam().number);
}

// The texts are those QSerialPort 6.4 gives on Linux (the C library's for
// system failures); the last rows are texts of other systems or of Qt itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenErrorNumberTest,
    testing::Values(OpenErrorCase{"missing_device", QSerialPort::DeviceNotFoundError, "No such file or directory", 2},
                    OpenErrorCase{"no_permission", QSerialPort::PermissionError, "Permission denied", 13},
                    OpenErrorCase{"held_exclusively", QSerialPort::PermissionError, "Device or resource busy", 16},
                    OpenErrorCase{"not_a_terminal", QSerialPort::UnsupportedOperationError,
                                  "Inappropriate ioctl for device", 25},
                    OpenErrorCase{"device_gone", QSerialPort::DeviceNotFoundError, "No such device", 19},
                    OpenErrorCase{"lock_file_of_another_program", QSerialPort::PermissionError,
                                  "Permission error while locking the device", 16},
                    OpenErrorCase{"missing_device_in_other_words", QSerialPort::DeviceNotFoundError,
                                  "The system cannot find the file specified.", 2},
                    OpenErrorCase{"unsupported_in_other_words", QSerialPort::UnsupportedOperationError,
                                  "The request is not supported.", 25},
                    OpenErrorCase{"already_open", QSerialPort::OpenError, "Device is already open", 16},
                    OpenErrorCase{"unknown", QSerialPort::UnknownError, "Unknown error", 5}),
    [](const testing::TestParamInfo<OpenErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
