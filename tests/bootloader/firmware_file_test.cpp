#include "bootloader/firmware_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/bootloader/firmware_maker.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

const std::string kFormat = "error: format";
const std::string kCheckByte = "error: check byte";
const std::string kSize = "error: size";

std::string ProblemText(FirmwareProblem problem) {
  switch (problem) {
    case FirmwareProblem::kNone:
      return "none";
    case FirmwareProblem::kBadSize:
      return "size";
    case FirmwareProblem::kBadFormat:
      return "format";
    case FirmwareProblem::kBadCheckByte:
      return "check byte";
  }
  return "unknown";
}

// A beep carries no problem; an error box always names one.
std::vector<std::string> Shown(const FirmwareCheck& check) {
  std::vector<std::string> shown;
  for (const FirmwareNotice& n : check.notices) {
    if (n.kind == FirmwareNotice::Kind::kBeep) {
      shown.push_back(n.problem == FirmwareProblem::kNone ? "beep" : "beep with " + ProblemText(n.problem));
    } else {
      shown.push_back("error: " + ProblemText(n.problem));
    }
  }
  return shown;
}

struct FileCase {
  const char* name;
  std::function<Bytes()> file;
  bool passed;
  std::vector<std::string> shown;
};

class FirmwareFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(FirmwareFileTest, PassesOrGivesItsNoticesInOrder) {
  const FileCase& c = GetParam();
  const FirmwareCheck check = CheckFirmwareFile(c.file());
  EXPECT_EQ(check.passed, c.passed);
  EXPECT_EQ(Shown(check), c.shown);
}

Bytes Hex(const char* text) { return FromHex(text); }

INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareFileTest,
    testing::Values(
        FileCase{"FiveByteExamplePasses", [] { return Hex("6B 76 78 12 77"); }, true, {}},
        FileCase{"UpperCaseMagicFailsTheFormatTest", [] { return Hex("4B 56 58 12 57"); }, false, {kFormat}},
        FileCase{"WrongCheckByteBeepsAndNamesOnlyTheCheckByte",
                 [] { return Hex("6B 76 78 12 78"); },
                 false,
                 {"beep", kCheckByte}},
        FileCase{"NoFirmwareAtAllShowsFormatThenBeepThenCrc",
                 [] { return Hex("4D 5A 90 00 03 00 00 00"); },
                 false,
                 {kFormat, "beep", kCheckByte}},
        FileCase{"CheckByteOverThePayloadAloneFailsSinceItCoversTheMagic",
                 [] { return Hex("6B 76 78 12 34 26"); },
                 false,
                 {"beep", kCheckByte}},
        FileCase{"EmptyFileIsRefusedBySize", [] { return Bytes{}; }, false, {kSize}},
        FileCase{"OneByteIsRefusedBySize", [] { return Hex("6B"); }, false, {kSize}},
        FileCase{
            "FourBytesThatWouldPassBothTestsAreRefusedBySizeAlone", [] { return Hex("6B 76 78 65"); }, false, {kSize}},
        FileCase{"FiveBytesIsTheSmallestSize", [] { return FirmwareFileOfSize(5); }, true, {}},
        FileCase{"LargestSizePasses", [] { return FirmwareFileOfSize(65535); }, true, {}},
        FileCase{"OneByteTooBigIsRefusedBySizeAlone", [] { return FirmwareFileOfSize(65536); }, false, {kSize}},
        FileCase{
            "ReadLimitOfALongerFileIsRefusedBySize", [] { return Bytes(kFirmwareReadLimit, 0x00); }, false, {kSize}},
        FileCase{"SeventyThousandBytesAreRefusedBySize", [] { return FirmwareFileOfSize(70000); }, false, {kSize}}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
