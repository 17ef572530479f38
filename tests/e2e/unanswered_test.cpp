// The window, the real serial port and a unit that does not give its
// answer: why, named in the status's tooltip and at the end of the traffic
// line, against the virtual unit playing each cause, in Polish and in
// English; and a slow unit, whose late answers reach the groups they
// answer, never the next request's.
#include <QCheckBox>
#include <QTranslator>
#include <string>
#include <tuple>

#include "app/language.h"
#include "tests/e2e/unit_window_fixture.h"
#include "tests/support/played_causes.h"

namespace kvx {
namespace {

class WindowCauseTest : public UnitWindowTest, public testing::WithParamInterface<std::tuple<PlayedCause, bool>> {
 protected:
  QTranslator english_;

  const PlayedCause& played() const { return std::get<0>(GetParam()); }
  bool english() const { return std::get<1>(GetParam()); }

  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    if (english()) {
      shared_words.Remove();
      ASSERT_TRUE(InstallLanguage(english_, Language::kEnglish));
    }
    unit->WithModel([this](sim::DeviceModel& model) {
      sim::Faults faults;
      played().play(faults, false);
      model.SetFaults(faults);
    });
  }
};

// START's reads go unanswered: the status turns silent with why in its
// tooltip, and each read's traffic line ends with it.
TEST_P(WindowCauseTest, TheStatusTooltipAndTheTrafficLineNameTheCause) {
  Start();
  QTest::mouseClick(startButton, Qt::LeftButton);
  QTest::mouseClick(trafficViewBox, Qt::LeftButton);
  ASSERT_TRUE(trafficViewBox->isChecked());
  const QString silent = english() ? "NO ANSWER" : "BRAK ODP.";
  ASSERT_TRUE(QTest::qWaitFor([&] { return statusBox->text() == silent; }, kWaitMs)) << statusBox->text().toStdString();

  const QStringList tip = statusBox->toolTip().split('\n');
  ASSERT_EQ(tip.size(), 2) << statusBox->toolTip().toStdString();
  EXPECT_EQ(tip[0], english() ? "NO ANSWER" : "BRAK ODPOWIEDZI");
  EXPECT_TRUE(tip[1].startsWith(QString::fromUtf8(english() ? played().english : played().polish)))
      << tip[1].toStdString();

  // START's read of the display, LEDs, outputs and inputs, once the line
  // is quiet after the version's.
  const QString line = QString(english() ? "NO ANSWER TO: " : "BRAK ODPOWIEDZI NA: ") + "01,03,00,01,00,04,15,C9, — " +
                       QString::fromUtf8(english() ? played().english_note : played().polish_note);
  ASSERT_TRUE(QTest::qWaitFor([&] { return trafficView->toPlainText().split('\n').contains(line); }, kWaitMs))
      << trafficView->toPlainText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Causes, WindowCauseTest, testing::Combine(testing::ValuesIn(PlayedCauses()), testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_in_english" : "_in_polish");
                         });

// A unit that answers after the answer time, within the guard after it:
// the display and the version read in turns, with what the unit holds
// changed before each, reach their own groups, late, and nothing else.
class WindowSlowUnitTest : public UnitWindowTest {
 protected:
  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    // The guard long beside the answer time, so that a busy machine's
    // delays keep the late answers within it.
    timings.late_answer_guard = 2 * timings.answer_time;
  }

  void Hold(uint16_t display, uint8_t version) {
    unit->WithModel([display, version](sim::DeviceModel& model) {
      model.state().display = display;
      model.state().firmware_version = version;
    });
  }
};

TEST_F(WindowSlowUnitTest, EachLateAnswerReachesTheGroupItAnswers) {
  ConnectToUnit();
  unit->WithModel([this](sim::DeviceModel& model) {
    sim::Faults faults;
    faults.answer_delay = timings.answer_time * 4 / 3;
    model.SetFaults(faults);
  });
  constexpr int kRounds = 5;
  for (int round = 1; round <= kRounds; ++round) {
    // The display 256 + round; the version 0.2round.
    const QString number = QString::number(256 + round);
    const QString version = QStringLiteral("0.2%1").arg(round);
    Hold(static_cast<uint16_t>(0x0100 + round), static_cast<uint8_t>(20 + round));
    QTest::mouseClick(readDisplayButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == number; }, kWaitMs))
        << round << ": " << displayNumberBox->text().toStdString();
    const QString before = round == 1 ? QStringLiteral("0.12") : QStringLiteral("0.2%1").arg(round - 1);
    EXPECT_EQ(firmwareVersionLabel->text(), before) << "the display's answer reached the version";
    QTest::mouseClick(readModeButton, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firmwareVersionLabel->text() == version; }, kWaitMs))
        << round << ": " << firmwareVersionLabel->text().toStdString();
    EXPECT_EQ(displayNumberBox->text(), number) << "the version's answer reached the display";
  }
  const LineStatistics& statistics = main->connection().Statistics();
  EXPECT_EQ(statistics.late(), static_cast<uint64_t>(2 * kRounds));
}

}  // namespace
}  // namespace kvx
