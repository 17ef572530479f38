// "Znajdź urządzenie" against the virtual unit: the unit whose address
// nobody knows is found and "Adres:" takes it.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>

#include "tests/e2e/unit_window_fixture.h"
#include "tests/support/spin_until.h"

namespace kvx {
namespace {

// 255 addresses asked, most of them silent.
constexpr int kScanWaitMs = 60000;

TEST_F(UnitWindowTest, FindUnitSetsTheAddressToTheUnitThatAnswers) {
  // Room for the unit's answer on a pseudo-terminal of a loaded machine,
  // still far under the designed probe.
  timings.scan_answer_time = std::chrono::milliseconds(15);
  ConnectToUnit();
  // The unit moves to an address the window does not know.
  unit->WithModel([](sim::DeviceModel& model) {
    model.state().address = 7;
    model.state().firmware_version = 13;
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), addressBox->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(addressBox, &event);
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, kWaitMs));
  QAction* find = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == QStringLiteral("Znajdź urządzenie")) find = action;
  }
  ASSERT_NE(find, nullptr);
  menu->close();
  find->trigger();
  ASSERT_TRUE(SpinUntil([&] { return addressBox->text() == "7"; }, kScanWaitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* progress = main->findChild<QProgressDialog*>();
        return progress == nullptr || !progress->isVisible();
      },
      kWaitMs));
  EXPECT_EQ(desktop.Boxes(), QStringList{"information: Znaleziono KVX pod adresem 7"});
  // A scan's answers show nothing themselves: they may come from any unit.
  EXPECT_EQ(firmwareVersionLabel->text(), "0.12");
  // The window talks to the unit at its new address: "Odczytaj" is answered.
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == "0.13"; }, kWaitMs));
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

}  // namespace
}  // namespace kvx
