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
      model.state().display = 0x0507;  // codes 1, 0, 0 and the number 263
      model.state().inputs = 0x0181;   // FAB, IN1 and IN8 active
      sim::Faults faults;
      faults.echo = true;
      model.SetFaults(faults);
    });
  }

  void ConnectWithTrafficView() {
    ConnectToUnit();
    QTest::mouseClick(ui().BoxSerwis, Qt::LeftButton);
    ASSERT_TRUE(ui().BoxSerwis->isChecked());
  }

  QString Status() { return ui().Edit_logon->text(); }

  // The traffic view's lines with the colour each is written in.
  std::vector<std::pair<QString, QColor>> Lines() {
    std::vector<std::pair<QString, QColor>> lines;
    for (QTextBlock block = ui().trm->document()->begin(); block.isValid(); block = block.next()) {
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
      EXPECT_EQ(lines[i + 1].second, clEcho);
      EXPECT_NE(lines[i + 1].second, clSilver);
    }
    EXPECT_GT(frames, 0);
  }

  bool ViewShows(const QString& line) {
    return QTest::qWaitFor([&] { return ui().trm->toPlainText().split('\n').contains(line); }, kWaitMs);
  }
};

TEST_F(EchoLineTest, ReadsReachTheWindowAndTheEchoIsShownApart) {
  ConnectWithTrafficView();
  QTest::mouseClick(ui().ButtonCoLed, Qt::LeftButton);
  QTest::mouseClick(ui().Button9, Qt::LeftButton);

  EXPECT_TRUE(QTest::qWaitFor([&] { return ui().EditCyfra->text() == "263"; }, kWaitMs));
  EXPECT_EQ(ui().Combo1cyfra->currentIndex(), 1);
  const auto red = [](const QWidget* panel) { return ColorOf(panel, ColorRole::Panel) == clRed; };
  EXPECT_TRUE(QTest::qWaitFor([&] { return red(ui().PanelFAB) && red(ui().IN1) && red(ui().IN8); }, kWaitMs));
  EXPECT_EQ(ColorOf(ui().IN2, ColorRole::Panel), clLime);
  ASSERT_TRUE(ViewShows("RX: 01,03,02,01,81,79,B4,"));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));

  const QStringList text = ui().trm->toPlainText().split('\n');
  EXPECT_TRUE(text.contains("ECHO: 01,03,00,01,00,01,D5,CA,"));
  EXPECT_TRUE(text.contains("ECHO: 01,03,00,04,00,01,C5,CB,"));
  // No receive buffer holds an echo.
  for (const QString& line : text) EXPECT_FALSE(line.startsWith("RX: 01,03,00,")) << line.toStdString();
  ExpectEveryFrameEchoed();
}

// A write's answer begins with the same six bytes as the write and its echo.
TEST_F(EchoLineTest, WritesAreAnsweredAndTheUnitCarriesThemOut) {
  ConnectWithTrafficView();
  ui().ComboTryb->setCurrentIndex(2);
  QTest::mouseClick(ui().Button12, Qt::LeftButton);

  ASSERT_TRUE(unit->WaitFor([](const sim::DeviceModel& model) { return model.state().mode == 2; }));
  ASSERT_TRUE(ViewShows("RX: 01,10,00,64,00,01,40,16,"));
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  EXPECT_TRUE(ui().trm->toPlainText().split('\n').contains("ECHO: 01,10,00,64,00,01,02,00,08,AF,B2,"));
  EXPECT_FALSE(ui().trm->toPlainText().contains("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
  ExpectEveryFrameEchoed();
}

TEST_F(EchoLineTest, AutomaticReadingFollowsTheUnitAndNeverTurnsSilent) {
  ConnectWithTrafficView();
  QTest::mouseClick(ui().AutoBox, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ui().EditCyfra->text() == "263"; }, kWaitMs));

  unit->WithModel([](sim::DeviceModel& model) { model.state().display = 0x0400 | 42; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return ui().EditCyfra->text() == "042"; }, kWaitMs));
  // A dozen reads more, any of which would turn a misread echo into silence.
  QTest::qWait(2500);
  EXPECT_TRUE(ui().AutoBox->isChecked());
  EXPECT_EQ(Status(), QStringLiteral("POŁĄCZONY"));
  EXPECT_FALSE(ui().trm->toPlainText().contains("BRAK ODPOWIEDZI"));
  EXPECT_TRUE(desktop.Boxes().isEmpty()) << desktop.Boxes().join(" | ").toStdString();
  QTest::mouseClick(ui().AutoBox, Qt::LeftButton);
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
  QTest::mouseClick(ui().Button13, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == "BRAK ODP."; }, kWaitMs));
  EXPECT_TRUE(ViewShows("ECHO: 01,03,00,64,00,01,C5,D5,"));
}

}  // namespace
}  // namespace kvx
