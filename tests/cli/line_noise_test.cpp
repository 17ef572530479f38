// kvxctl on a noisy line: bytes in front of every answer, the unit's "!"s
// included, some of them like the unit's address; a byte after every answer;
// noise behind the adapter's echo. Reads and updates go through as on a
// quiet line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/device_model.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"

namespace kvx {
namespace {

struct NoiseCase {
  const char* name;
  std::function<void(sim::Faults&)> fault;
};

class KvxctlNoiseTest : public KvxctlTest, public testing::WithParamInterface<NoiseCase> {
 protected:
  void SetUp() override {
    KvxctlTest::SetUp();
    if (IsSkipped()) return;
    sim::Faults faults;
    GetParam().fault(faults);
    OnAFaultyLine(faults);
  }
};

TEST_P(KvxctlNoiseTest, ReadAndUpdateGoThrough) {
  const Ran read = Run({"read", "display"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.out, "display 263 codes 1,0,0\n");

  // Four blocks, each holding a "!" (0x21) among its data.
  const Bytes payload = PayloadOf(3 * 128 + 7);
  const Ran flash = Run({"flash", Write("update.kvx", FirmwareFileOf(payload))});
  EXPECT_EQ(flash.exit_code, 0) << flash.err;
  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.updates_completed() == 1; }));
  Bytes image = payload;
  image.resize(4 * 128, 0xFF);
  EXPECT_EQ(unit->WithModel([](const sim::DeviceModel& model) { return model.image(); }), image);
}

void NoiseBefore(sim::Faults& faults, const Bytes& noise) { faults.noise_before_answer = noise; }

INSTANTIATE_TEST_SUITE_P(
    Noises, KvxctlNoiseTest,
    testing::Values(NoiseCase{"LikeTheAddress", [](sim::Faults& f) { NoiseBefore(f, {0x01}); }},
                    NoiseCase{"LikeTheAddressTwice",
                              [](sim::Faults& f) {
                                NoiseBefore(f, {0x01, 0x01});
                              }},
                    NoiseCase{"LikeTheStartOfARead",
                              [](sim::Faults& f) {
                                NoiseBefore(f, {0x01, 0x03});
                              }},
                    NoiseCase{"LikeTheStartOfARefusal",
                              [](sim::Faults& f) {
                                NoiseBefore(f, {0x01, 0xFF});
                              }},
                    NoiseCase{"Zero", [](sim::Faults& f) { NoiseBefore(f, {0x00}); }},
                    NoiseCase{"LikeAnotherAddress", [](sim::Faults& f) { NoiseBefore(f, {0x02}); }},
                    NoiseCase{"DriverTakingTheLine",
                              [](sim::Faults& f) {
                                NoiseBefore(f, {0xFF, 0x00});
                              }},
                    NoiseCase{"DriverReleasingTheLine", [](sim::Faults& f) { f.noise_after_answer = {0xFF}; }},
                    // A block whose "!" is lost goes again: its second copy's
                    // "!" comes amid noise, and the first copy's is owed
                    // until the wait for it ends.
                    NoiseCase{"AroundAcknowledgementsOfWhichEveryThirdIsLost",
                              [](sim::Faults& f) {
                                NoiseBefore(f, {0xFF, 0x00});
                                f.drop_every_nth_ack = 3;
                              }},
                    NoiseCase{"BehindTheEcho",
                              [](sim::Faults& f) {
                                f.echo = true;
                                NoiseBefore(f, {0xFF, 0x00});
                              }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kvx
