// "Znajdź urządzenie" in the context menu of "Adres:": every address asked
// once, with progress, on a fake line whose units answer from the addresses
// a test gives them.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <memory>
#include <set>

#include "tests/support/spin_until.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

// A scan of 255 addresses where nearly nobody answers: generous.
constexpr int kScanWaitMs = 60000;

class FindUnitTest : public WindowTest {
 protected:
  // Addresses that answer the read of the version, and START's read.
  std::set<int> units;

  void ConnectWithUnits() {
    // The units here answer a millisecond after the probe, on a timer that
    // is due before the probe's own: a few milliseconds are room enough.
    timings.scan_answer_time = std::chrono::milliseconds(4);
    Start();
    Connect();
    port.on_write = [this](const QByteArray& frame) {
      if (!units.contains(static_cast<uint8_t>(frame.at(0)))) return;
      if (!IsVersionRead(frame) && !IsStartRead(frame)) return;
      const QByteArray answer = IsVersionRead(frame) ? VersionAnswerTo(frame) : AnswerTo(frame);
      QTimer::singleShot(1, main.get(), [this, answer] { port.Receive(answer); });
    };
  }

  // The right button on "Adres:", as the technician clicks it.
  QMenu* OpenAddressMenu() {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), addressBox->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(addressBox, &event);
    QMenu* menu = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
          menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
          return menu != nullptr;
        },
        kWaitMs);
    EXPECT_TRUE(shown) << "no context menu on \"Adres:\"";
    return menu;
  }

  QAction* FindEntry(QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->text() == QStringLiteral("Znajdź urządzenie")) return action;
    }
    return nullptr;
  }

  void ChooseFindUnit() {
    QMenu* menu = OpenAddressMenu();
    ASSERT_NE(menu, nullptr);
    QAction* find = FindEntry(menu);
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(find->isEnabled());
    menu->close();
    find->trigger();
  }

  QProgressDialog* Progress() { return main->findChild<QProgressDialog*>(); }

  bool WaitForTheScanToEnd() {
    return SpinUntil([&] { return Progress() == nullptr || !Progress()->isVisible(); }, kScanWaitMs);
  }
};

struct FoundCase {
  const char* name;
  std::set<int> units;
  QString address_after;                // "Adres:" afterwards
  std::vector<std::string> read_after;  // the frames after the scan's
  QStringList boxes;
};

class FindUnitOutcomeTest : public FindUnitTest, public testing::WithParamInterface<FoundCase> {};

TEST_P(FindUnitOutcomeTest, OneAnsweringUnitIsTakenElseTheBoxSaysWhatAnswered) {
  ConnectWithUnits();
  units = GetParam().units;
  ChooseFindUnit();
  ASSERT_NE(Progress(), nullptr);
  EXPECT_TRUE(Progress()->isVisible());
  ASSERT_TRUE(WaitForTheScanToEnd());
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  // Every address once, in order; a unit taken is then read as START reads
  // it, at its address.
  ASSERT_GE(port.written.size(), 255);
  const QList<QByteArray> frames = port.written.first(255);
  EXPECT_EQ(Frames(port.written.sliced(255)), GetParam().read_after);
  std::vector<int> asked;
  for (const QByteArray& frame : frames) {
    EXPECT_TRUE(IsVersionRead(frame));
    asked.push_back(static_cast<uint8_t>(frame.at(0)));
  }
  ASSERT_EQ(asked.size(), 255u);
  EXPECT_EQ(asked.front(), 1);
  EXPECT_EQ(asked.back(), 255);
  EXPECT_EQ(Boxes(), GetParam().boxes);
  EXPECT_EQ(addressBox->text(), GetParam().address_after);
  EXPECT_EQ(AddressOnTheWire(), GetParam().address_after.toInt());
  // Silent addresses are no silence of the unit.
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

INSTANTIATE_TEST_SUITE_P(Units, FindUnitOutcomeTest,
                         testing::Values(FoundCase{"one",
                                                   {9},
                                                   "9",
                                                   {"09 03 00 64 00 01 C4 9D", "09 03 00 01 00 04 14 81"},
                                                   {"information: Znaleziono KVX pod adresem 9"}},
                                         FoundCase{"two",
                                                   {3, 250},
                                                   "1",
                                                   {},
                                                   {"information: Odpowiedziały urządzenia:\n"
                                                    "Adres 3: wersja 0.12, tryb Odkurzacz\n"
                                                    "Adres 250: wersja 0.12, tryb Odkurzacz"}},
                                         FoundCase{
                                             "none", {}, "1", {}, {"information: Żadne urządzenie nie odpowiedziało"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindUnitTest, CancelStopsAskingAndChangesNothing) {
  ConnectWithUnits();
  units = {200};
  ChooseFindUnit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return port.written.size() >= 3; }, kWaitMs));
  ASSERT_NE(Progress(), nullptr);
  EXPECT_TRUE(Progress()->labelText().startsWith(QStringLiteral("Adres ")));
  EXPECT_TRUE(Progress()->labelText().endsWith(QStringLiteral(" z 255")));
  QPushButton* cancel = Progress()->findChild<QPushButton*>();
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(cancel->text(), QStringLiteral("Anuluj"));
  Click(cancel);
  ASSERT_TRUE(WaitForTheScanToEnd());
  const qsizetype written = port.written.size();
  // Several probes' time: a probe still going would have shown.
  QTest::qWait(static_cast<int>(6 * timings.scan_answer_time.count()));
  EXPECT_EQ(port.written.size(), written);
  EXPECT_TRUE(Boxes().isEmpty());
  EXPECT_EQ(addressBox->text(), "1");
  EXPECT_EQ(AddressOnTheWire(), 1);
}

// The search comes first, a separator under it, then the box's own entries
// (undo, cut, copy, paste...).
TEST_F(FindUnitTest, TheSearchComesFirstAboveTheBoxsOwnEntries) {
  ConnectWithUnits();
  QMenu* menu = OpenAddressMenu();
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_GT(actions.size(), 3);
  EXPECT_EQ(actions[0], FindEntry(menu));
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isSeparator());
  const std::unique_ptr<QMenu> standard(addressBox->createStandardContextMenu());
  EXPECT_EQ(actions.size(), standard->actions().size() + 2);
  for (qsizetype n = 0; n < standard->actions().size(); ++n) {
    EXPECT_EQ(actions[n + 2]->text(), standard->actions()[n]->text()) << n;
  }
  menu->close();
}

}  // namespace
}  // namespace kvx
