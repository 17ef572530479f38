// The window with its traffic view on the screen it is on: never wider than
// the screen; the view narrows where the screen is too narrow for it (a
// scale of 2 on a screen 1600 pixels wide), and keeps its drawn size where
// there is room. CTest runs these tests on a narrow and on a wide screen.
#include <QScreen>

#include "tests/window/panel_test_helpers.h"

namespace kvx {
namespace {

class TrafficViewWidthTest : public ConnectedWindowTest {};

TEST_F(TrafficViewWidthTest, TheWindowWithItsTrafficViewFitsItsScreen) {
  const int screen_width = main->screen()->availableGeometry().width();
  Click(trafficViewBox);
  ASSERT_TRUE(trafficGroup->isVisible());
  EXPECT_LE(main->frameGeometry().width(), screen_width);
  EXPECT_EQ(main->width(), trafficGroup->geometry().right() + 1);
  // "CLR" stays whole within the group.
  EXPECT_TRUE(trafficGroup->rect().contains(clearTrafficButton->geometry())) << screen_width;
  EXPECT_TRUE(trafficGroup->rect().contains(trafficView->geometry())) << screen_width;
  if (screen_width >= 720 + 361) {
    EXPECT_EQ(trafficGroup->width(), 361) << "room for the view as drawn";
    EXPECT_EQ(trafficView->width(), 345);
  } else {
    EXPECT_LT(trafficGroup->width(), 361) << screen_width;
  }
  // Lines still come, as narrow as the view is.
  Click(readDisplayButton);
  EXPECT_FALSE(trafficView->toPlainText().isEmpty());
}

}  // namespace
}  // namespace kvx
