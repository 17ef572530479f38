/*
 * Runs CheckFirmwareFile over a table of byte sequences, some written out in hex and some built by
 * FirmwareFileOfSize. Each row pairs a file with the pass flag and the ordered problems expected
 * for it. The one parameterized test builds the file, checks it and turns the problems into words
 * through Found and ProblemText, so a mismatch prints text instead of enum values.
 */
#include "bootloader/firmware_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/bootloader/firmware_maker.h"
#include "tests/support/hex.h"

namespace kvx {
namespace {

const std::string kFormat = "format";
const std::string kCheckByte = "check byte";
const std::string kSize = "size";

std::string ProblemText(FirmwareProblem problem) {
  switch (problem) {
    case FirmwareProblem::kNone:
      return "none";
    case FirmwareProblem::kBadSize:
      return kSize;
    case FirmwareProblem::kBadFormat:
      return kFormat;
    case FirmwareProblem::kBadCheckByte:
      return kCheckByte;
  }
  return "unknown";
}

// Keeps order and repeats, so a swapped or doubled problem fails the comparison too.
std::vector<std::string> Found(const FirmwareCheck& check) {
  std::vector<std::string> found;
  for (const FirmwareProblem problem : check.problems) found.push_back(ProblemText(problem));
  return found;
}

struct FileCase {
  const char* name;
  // A function, so the bytes, up to 70000 of them, are built when the test runs.
  std::function<Bytes()> file;
  bool passed;
  std::vector<std::string> found;
};

class FirmwareFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(FirmwareFileTest, PassesOrGivesItsProblemsInOrder) {
  const FileCase& c = GetParam();
  const FirmwareCheck check = CheckFirmwareFile(c.file());
  EXPECT_EQ(check.passed, c.passed);
  EXPECT_EQ(Found(check), c.found);
}

Bytes Hex(const char* text) { return FromHex(text); }

// The check byte is the XOR of the bytes before it: 6B ^ 76 ^ 78 ^ 12 = 77 passes. For 6B 76 78 12
// 34 it would be 43; the payload alone gives 12 ^ 34 = 26. The upper-case file ends in its own
// matching 57, which leaves only the format wrong. 6B 76 78 65 has good magic and a matching check
// byte, so size is its one problem.
INSTANTIATE_TEST_SUITE_P(
    Files, FirmwareFileTest,
    testing::Values(
        FileCase{"FiveByteExamplePasses", [] { return Hex("6B 76 78 12 77"); }, true, {}},
        FileCase{"UpperCaseMagicFailsTheFormatTest", [] { return Hex("4B 56 58 12 57"); }, false, {kFormat}},
        FileCase{"WrongCheckByteNamesOnlyTheCheckByte", [] { return Hex("6B 76 78 12 78"); }, false, {kCheckByte}},
        FileCase{"NoFirmwareAtAllFailsFormatThenCheckByte",
                 [] { return Hex("4D 5A 90 00 03 00 00 00"); },
                 false,
                 {kFormat, kCheckByte}},
        FileCase{"CheckByteOverThePayloadAloneFailsSinceItCoversTheMagic",
                 [] { return Hex("6B 76 78 12 34 26"); },
                 false,
                 {kCheckByte}},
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
