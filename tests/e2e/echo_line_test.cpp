// An adapter that hears its own transmission: the virtual unit's line gives
// back every frame the window writes before the unit's answer. Without any
// setting the window reads, writes and reads automatically as on a quiet
// line, and its traffic view shows the echo as lines of their own.
#include <QCheckBox>
#include <QTextBlock>

#include "tests/e2e/unit_window_fixture.h"
#include "widgets/colors.h"

namespace kvx {
namespace {

class EchoLineTest : public UnitWindowTest {
 protected:
  void SetUp() override {
    UnitWindowTest::SetUp();
    if (IsSkipped()) return;
    unit->WithModel([](sim::DeviceModel& model) {
      HoldDisplayAndInputs(model);
      sim::Faults faults;
      faults.echo = true;
      model.SetFaults(faults);
    });
  }

  void ConnectWithTrafficView() {
    ConnectToUnit();
    QTest::mouseClick(trafficViewBox, Qt::LeftButton);
    ASSERT_TRUE(trafficViewBox->isChecked());
  }

  QString Status() { return statusBox->text(); }

  // The traffic view's lines with the colour each is written in.
  std::vector<std::pair<QString, QColor>> Lines() {
    std::vector<std::pair<QString, QColor>> lines;
    for (QTextBlock block = trafficView->document()->begin(); block.isValid(); block = block.next()) {
      if (block.text().isEmpty()) continue;
      lines.emplace_back(block.text(), block.begin().fragment().charFormat().foreground().color());
    }
    return lines;
  }

  // Every frame sent is followed by its echo: the same bytes, in grey.
  void ExpectEveryFrameEchoed() {
    const auto lines = Lines();
    int frames = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].first.startsWith("TX: ")) continue;
      ++frames;
      ASSERT_LT(i + 1, lines.size()) << "no line after " << lines[i].first.toStdString();
      EXPECT_EQ(lines[i + 1].first, "ECHO: " + lines[i].first.mid(4));
      EXPECT_EQ(lines[i + 1].second, kEchoColor);
      EXPECT_NE(lines[i + 1].second, kPendingColor);
    }
    EXPECT_GT(frames, 0);
  }

  bool ViewShows(const QString& line) {
    return QTest::qWaitFor([&] { return trafficView->toPlainText().split('\n').contains(line); }, kWaitMs);
  }
};

TEST_F(EchoLineTest, ReadsReachTheWindowAndTheEchoIsShownApart) {
  ConnectWithTrafficView();
  QTest::mouseClick(readDisplayButton, Qt::LeftButton);
  QTest::mouseClick(readInputsButton, Qt::LeftButton);

  ExpectDisplayAndInputsShown();
  ASSERT_TRUE(ViewShows("RX: 01,03,02,01,81,79,B4,"));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));

  const QStringList text = trafficView->toPlainText().split('\n');
  EXPECT_TRUE(text.contains("ECHO: 01,03,00,01,00,01,D5,CA,"));
  EXPECT_TRUE(text.contains("ECHO: 01,03,00,04,00,01,C5,CB,"));
  // No receive buffer holds an echo.
  for (const QString& line : text) EXPECT_FALSE(line.startsWith("RX: 01,03,00,")) << line.toStdString();
  ExpectEveryFrameEchoed();
}

// A write's answer begins with the same six bytes as the write and its echo.
TEST_F(EchoLineTest, WritesAreAnsweredAndTheUnitCarriesThemOut) {
  ConnectWithTrafficView();
  modeBox->setCurrentIndex(2);
  QTest::mouseClick(writeModeButton, Qt::LeftButton);

  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.state().mode == 2; }));
  ASSERT_TRUE(ViewShows("RX: 01,10,00,64,00,01,40,16,"));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  EXPECT_TRUE(trafficView->toPlainText().split('\n').contains("ECHO: 01,10,00,64,00,01,02,00,08,AF,B2,"));
  EXPECT_FALSE(trafficView->toPlainText().contains("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
  ExpectEveryFrameEchoed();
}

TEST_F(EchoLineTest, AutomaticReadingFollowsTheUnitAndNeverTurnsSilent) {
  ConnectWithTrafficView();
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "263"; }, kWaitMs));

  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 0x0400 | 42; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return displayNumberBox->text() == "042"; }, kWaitMs));
  // A dozen reads more, any of which would turn a misread echo into silence.
  EXPECT_TRUE(WaitForMoreFrames(12));
  EXPECT_TRUE(autoReadBox->isChecked());
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  EXPECT_FALSE(trafficView->toPlainText().contains("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
  QTest::mouseClick(autoReadBox, Qt::LeftButton);
  // The last read's echo and answer are in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return main->connection().Idle(); }, kWaitMs));
  ExpectEveryFrameEchoed();
}

// The echo alone is no answer: a unit that stays silent is still shown so.
TEST_F(EchoLineTest, EchoOfASilentUnitIsNoAnswer) {
  ConnectWithTrafficView();
  unit->WithModel([](sim::DeviceModel& model) {
    sim::Faults faults = model.faults();
    faults.silent_from_frame = model.frames_received() + 1;
    model.SetFaults(faults);
  });
  QTest::mouseClick(readModeButton, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "BRAK ODP."; }, kWaitMs));
  EXPECT_TRUE(ViewShows("ECHO: 01,03,00,64,00,01,C5,D5,"));
}

}  // namespace
}  // namespace kvx
