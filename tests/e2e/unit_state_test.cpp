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

  static bool LooksStale(const QWidget* widget) {
    return widget->palette().color(QPalette::Text) == clStaleText;
  }
};

TEST_F(UnitStateEndToEndTest, OutputsAlreadyOnAreShownAndKeptByAWrite) {
  // PK2 and 12 V switched on from elsewhere before the window connects.
  unit->WithModel([](sim::DeviceModel& model) { model.state().outputs = 0x0006; });
  ConnectToUnit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ColorOf(ui().PanelZAL, ColorRole::Panel) == clRed; }, kWaitMs));
  EXPECT_EQ(ColorOf(ui().PanelPK1, ColorRole::Panel), clLime);
  EXPECT_EQ(ColorOf(ui().PanelPK2, ColorRole::Panel), clRed);

  QTest::mouseClick(ui().PanelPK1, Qt::LeftButton);
  QTest::mouseClick(ui().Button8, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return UnitOutputs() == 0x0007; }, kWaitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui().Button8->text() == "Zapis"; }, kWaitMs));
}

TEST_F(UnitStateEndToEndTest, StopThenStartShowsTheOldDisplayAsStaleUntilRead) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 150; });
  ConnectToUnit();
  QTest::mouseClick(ui().ButtonCoLed, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().EditCyfra->text() == "150"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(ui().EditCyfra));

  QTest::mouseClick(ui().Button_rozlacz, Qt::LeftButton);
  ASSERT_TRUE(WaitForPortClosed());
  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 1023; });
  QTest::mouseClick(ui().Button_polacz, Qt::LeftButton);
  EXPECT_EQ(ui().Labelfirmware->text(), "x:xx");
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().Labelfirmware->text() == "0.12"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(ui().Labelfirmware));
  // The old number is still there, and says it is old.
  EXPECT_EQ(ui().EditCyfra->text(), "150");
  EXPECT_TRUE(LooksStale(ui().EditCyfra));

  QTest::mouseClick(ui().ButtonCoLed, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().EditCyfra->text() == "1023"; }, kWaitMs));
  EXPECT_FALSE(LooksStale(ui().EditCyfra));
}

}  // namespace
}  // namespace kvx
