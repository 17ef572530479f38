// The window and the virtual unit: the unit's own outputs shown after START
// and kept by a write, and values from before a STOP drawn stale until read.
#include <QLabel>

#include "tests/e2e/unit_window_fixture.h"
#include "widgets/colors.h"
#include "widgets/stale_look.h"

namespace kvx {
namespace {

class UnitStateEndToEndTest : public UnitWindowTest {
 protected:
  uint16_t UnitOutputs() {
    return unit->WithModel([](const sim::DeviceModel& model) { return model.state().outputs; });
  }

  static bool LooksStale(const QWidget* widget) { return widget->palette().color(QPalette::Text) == kStaleTextColor; }
};

TEST_F(UnitStateEndToEndTest, OutputsAlreadyOnAreShownAndKeptByAWrite) {
  // PK2 and 12 V switched on from elsewhere before the window connects.
  unit->WithModel([](sim::DeviceModel& model) { model.state().outputs = 0x0006; });
  ConnectToUnit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ColorOf(output12vPanel, ColorRole::kPanel) == kOnColor; }, kWaitMs));
  EXPECT_EQ(ColorOf(outputPk1Panel, ColorRole::kPanel), kOffColor);
  EXPECT_EQ(ColorOf(outputPk2Panel, ColorRole::kPanel), kOnColor);

  QTest::mouseClick(outputPk1Panel, Qt::LeftButton);
  QTest::mouseClick(writeOutputsButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return UnitOutputs() == 0x0007; }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return writeOutputsButton->text() == "Zapis"; }, kWaitMs));
}

TEST_F(UnitStateEndToEndTest, StopThenStartShowsTheOldDisplayAsStaleUntilRead) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 150; });
  ConnectToUnit();
  QTest::mouseClick(readDisplayButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "150"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(displayNumberBox));

  QTest::mouseClick(stopButton, Qt::LeftButton);
  ASSERT_TRUE(WaitForPortClosed());
  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 1023; });
  QTest::mouseClick(startButton, Qt::LeftButton);
  EXPECT_EQ(firmwareVersionLabel->text(), "x:xx");
  ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.12"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(firmwareVersionLabel));
  // The old number is still there, and says it is old.
  EXPECT_EQ(displayNumberBox->text(), "150");
  EXPECT_TRUE(LooksStale(displayNumberBox));

  QTest::mouseClick(readDisplayButton, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "1023"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(displayNumberBox));
}

}  // namespace
}  // namespace kvx
