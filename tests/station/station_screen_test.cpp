// The station screen against virtual units on pseudo-terminals, on small
// timings: each port's tile (its state, its colour, its counts), the
// header's totals, closing during an update, and the report's lines, the
// same as kvxctl station writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "sim/device_model.h"
#include "sim/faults.h"
#include "station/production_station.h"
#include "stationscreen/station_launcher.h"
#include "stationscreen/station_screen.h"
#include "stationscreen/station_start.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_port_list.h"
#include "tests/support/quick_timings.h"
#include "tests/support/spin_until.h"
#include "tests/support/virtual_unit.h"
#include "widgets/colors.h"

// A text as a failing check prints it.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace kvx {
namespace {

constexpr int kPatienceMs = 60000;

// What a tile shows, read from its widgets.
struct TileView {
  QString port;
  QString state;
  QString detail;
  QString counts;
  QColor color;
  bool bar_shown = false;
};

std::vector<QJsonObject> JsonLinesOf(const QString& path) {
  QFile file(path);
  std::vector<QJsonObject> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
  }
  return lines;
}

// The window of that name on the screen; null when none is.
QWidget* ShownWindow(const QString& name) {
  for (QWidget* each : QApplication::topLevelWidgets()) {
    if (each->objectName() == name && each->isVisible()) return each;
  }
  return nullptr;
}

// A line's fields that say what became of the unit: the time, the time
// taken, the resends (a block acknowledged late on a busy machine) and the
// port differ from run to run.
QJsonObject WhatBecameOf(QJsonObject line) {
  for (const char* varying : {"time", "seconds", "resends", "port"}) line.remove(QLatin1String(varying));
  return line;
}

class StationScreenTest : public testing::Test {
 protected:
  std::optional<sim::VirtualUnit> unit;
  QTemporaryDir dir;
  FakeDesktop desktop;
  std::unique_ptr<StationScreen> screen;

  void SetUp() override {
    try {
      unit.emplace();
    } catch (const std::exception& e) {
      GTEST_SKIP() << "no pseudo-terminal for the virtual unit: " << e.what();
    }
  }

  QString Port() const { return QString::fromStdString(unit->port_path()); }
  QString File(size_t blocks = 2) { return WriteFileIn(dir, "update.kvx", FirmwareFileOf(PayloadOf(blocks * 128))); }

  void SetFaults(sim::VirtualUnit& on, const std::function<void(sim::Faults&)>& fault, uint8_t version = 12) {
    on.WithModel([&](sim::DeviceModel& model) {
      model.state().firmware_version = version;
      sim::Faults faults;
      fault(faults);
      model.SetFaults(faults);
    });
  }

  void Start(StationArguments arguments) {
    screen = std::make_unique<StationScreen>(StationFrom(arguments, QuickTimings()), desktop);
    screen->show();
    screen->Begin();
  }

  StationArguments On(const QStringList& ports) {
    StationArguments arguments;
    arguments.file = File();
    arguments.ports = ports;
    return arguments;
  }

  std::vector<QFrame*> Tiles() const {
    const QList<QFrame*> found = screen->findChildren<QFrame*>(QStringLiteral("PortTile"));
    return {found.begin(), found.end()};
  }

  TileView Tile(size_t n) const {
    QFrame* tile = Tiles().at(n);
    const auto text = [tile](const char* name) { return tile->findChild<QLabel*>(QLatin1String(name))->text(); };
    return TileView{text("portLabel"),
                    text("stateLabel"),
                    tile->findChild<QLabel*>(QStringLiteral("detailLabel"))->isVisible() ? text("detailLabel") : "",
                    text("countsLabel"),
                    ColorOf(tile, ColorRole::kPanel),
                    tile->findChild<QProgressBar*>(QStringLiteral("progressBar"))->isVisible()};
  }

  QString Header(const char* name) const { return screen->findChild<QLabel*>(QLatin1String(name))->text(); }

  bool SpinUntilState(size_t n, const QString& state) {
    return SpinUntil([&] { return Tile(n).state == state; }, kPatienceMs);
  }
};

// A unit's end as its tile tells it, with the unit's faults that lead
// there.
struct EndCase {
  const char* name;
  std::function<void(sim::Faults&)> fault;
  uint8_t version_before;
  QString expected_version;
  QString state;
  QString reason;  // a part of the detail line; empty: none shown
  QColor color;
  QString counts;
  QString result;  // in the unit's report line
};

class StationTileEndTest : public StationScreenTest, public testing::WithParamInterface<EndCase> {};

TEST_P(StationTileEndTest, TellsTheUnitsEndOnItsColourWithItsCounts) {
  const EndCase& row = GetParam();
  SetFaults(*unit, row.fault, row.version_before);
  StationArguments arguments = On({Port()});
  arguments.expected_version = row.expected_version;
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntilState(0, row.state)) << Tile(0).state.toStdString();
  const TileView tile = Tile(0);
  EXPECT_EQ(tile.port, Port().section('/', -2)) << "the port's short name";
  EXPECT_EQ(tile.color, row.color);
  EXPECT_FALSE(tile.bar_shown);
  if (row.reason.isEmpty()) {
    EXPECT_EQ(tile.detail, "");
  } else {
    EXPECT_TRUE(tile.detail.contains(row.reason)) << tile.detail.toStdString();
  }
  EXPECT_EQ(tile.counts, row.counts);
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), row.result);
  EXPECT_EQ(lines[0].value("port").toString(), Port());
}

const auto kNoFault = [](sim::Faults&) {};

INSTANTIATE_TEST_SUITE_P(
    Ends, StationTileEndTest,
    testing::Values(EndCase{"good_unit", kNoFault, 12, "", "GOTOWE — odłącz", "", kDoneTileColor,
                            "gotowe 1 · nieudane 0 · już 0 · przerwane 0", "done"},
                    EndCase{"never_comes_back", [](sim::Faults& f) { f.silent_after_update = true; }, 11, "",
                            "NIEUDANE — odłącz", "the unit did not come back after the update", kFailedTileColor,
                            "gotowe 0 · nieudane 1 · już 0 · przerwane 0", "failed"},
                    EndCase{"another_version", [](sim::Faults& f) { f.version_after_update = 13; }, 11, "0.12",
                            "NIEUDANE — odłącz", "the unit runs firmware 0.13 after the update, not 0.12",
                            kFailedTileColor, "gotowe 0 · nieudane 1 · już 0 · przerwane 0", "failed"},
                    EndCase{"already_on_the_version", kNoFault, 12, "0.12", "JUŻ 0.12 — odłącz", "", kAlreadyTileColor,
                            "gotowe 0 · nieudane 0 · już 1 · przerwane 0", "already"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// With the end-of-line check, the tile asks the operator once the unit has
// shown everything: PASS from the keyboard (the question has the focus,
// Space answers it) makes the unit good, FAIL a failed one.
struct ConfirmCase {
  const char* name;
  bool pass;
  QString state;
  QColor color;
  QString result;
  QString check;
};

class StationConfirmTest : public StationScreenTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(StationConfirmTest, TheOperatorsAnswerDecidesTheUnit) {
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0181; });
  StationArguments arguments = On({Port()});
  arguments.check = true;
  arguments.expected_inputs = "0x0181";
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntilState(0, "Czy wszystko działało?")) << Tile(0).state.toStdString();
  EXPECT_EQ(unit->WithModel([](sim::DeviceModel& model) { return model.state().display; }), 0x0378)
      << "888 is on the display while the operator is asked";
  auto* pass = Tiles().at(0)->findChild<QPushButton*>(QStringLiteral("passButton"));
  auto* fail = Tiles().at(0)->findChild<QPushButton*>(QStringLiteral("failButton"));
  ASSERT_TRUE(pass->isVisible() && fail->isVisible());
  EXPECT_TRUE(JsonLinesOf(arguments.report).empty()) << "no line before the answer";
  if (GetParam().pass) {
    ASSERT_TRUE(pass->hasFocus());
    QTest::keyClick(pass, Qt::Key_Space);
  } else {
    QTest::mouseClick(fail, Qt::LeftButton);
  }

  ASSERT_TRUE(SpinUntilState(0, GetParam().state)) << Tile(0).state.toStdString();
  EXPECT_EQ(Tile(0).color, GetParam().color);
  EXPECT_FALSE(pass->isVisible());
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), GetParam().result);
  EXPECT_EQ(lines[0].value("check").toString(), GetParam().check);
  EXPECT_EQ(lines[0].value("inputs").toString(), "0x0181");
}

INSTANTIATE_TEST_SUITE_P(Answers, StationConfirmTest,
                         testing::Values(ConfirmCase{"pass", true, "GOTOWE — odłącz", kDoneTileColor, "done", "passed"},
                                         ConfirmCase{"fail", false, "NIEUDANE — odłącz", kFailedTileColor, "failed",
                                                     "failed"}),
                         [](const testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

// The header: the file's name, size and the start of its SHA-256, the
// version expected, the report; the totals and the yield over both ports.
TEST_F(StationScreenTest, HeaderTellsTheFileTheTotalsAndTheYield) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  SetFaults(
      *unit, [](sim::Faults& f) { f.version_after_update = 12; }, 11);
  SetFaults(
      *second, [](sim::Faults& f) { f.silent_after_update = true; }, 11);
  StationArguments arguments = On({Port(), QString::fromStdString(second->port_path())});
  arguments.expected_version = "0.12";
  arguments.report = dir.filePath("line.jsonl");
  arguments.count = "2";
  Start(arguments);

  EXPECT_EQ(Header("fileLabel"), "Plik: update.kvx");
  const QString details = Header("fileDetailsLabel");
  QFile file(arguments.file);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  const QString sha = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(details, QStringLiteral("%1 B · SHA-256 %2… · oczekiwana wersja 0.12").arg(bytes.size()).arg(sha.left(8)));
  EXPECT_EQ(Header("reportLabel"), "Raport: " + arguments.report);
  ASSERT_EQ(Tiles().size(), 2u);

  ASSERT_TRUE(SpinUntil([&] { return screen->station().finished(); }, kPatienceMs));
  // Its count reached, the station stops its ports; the failed unit stays
  // told until it is pulled.
  EXPECT_EQ(Tile(0).state, "zatrzymany");
  EXPECT_EQ(Tile(1).state, "NIEUDANE — odłącz");
  EXPECT_EQ(Header("totalsLabel"), "Razem: gotowe 1 · nieudane 1 · już 0 · przerwane 0 · wydajność 50% (1 z 2)");
  EXPECT_EQ(Header("stationStateLabel"), "Stacja zatrzymana");
}

// A unit is updated: its tile shows the bar and the time left, on the
// screen's own colour.
TEST_F(StationScreenTest, AnUpdateShowsItsBarAndTimeLeft) {
  StationArguments arguments = On({Port()});
  arguments.file = File(64);
  Start(arguments);
  ASSERT_TRUE(
      SpinUntil([&] { return Tile(0).state == "aktualizacja" && Tile(0).detail.startsWith("zostało "); }, kPatienceMs));
  EXPECT_TRUE(Tile(0).bar_shown);
  EXPECT_EQ(Tile(0).color, QPalette().color(QPalette::Window));
}

// An adapter pulled out: its tile says the port is closed and why, and
// that it is tried again.
TEST_F(StationScreenTest, ALostPortIsToldClosedWithItsReason) {
  const QString link = dir.filePath("kvx-line");
  ASSERT_TRUE(QFile::link(Port(), link));
  Start(On({link}));
  ASSERT_TRUE(SpinUntilState(0, "GOTOWE — odłącz"));

  unit->HangUp();
  ASSERT_TRUE(SpinUntilState(0, "port zamknięty, ponowna próba"));
  EXPECT_EQ(Tile(0).color, kSilentColor);
  EXPECT_TRUE(Tile(0).detail.contains(link)) << Tile(0).detail.toStdString();
  EXPECT_EQ(Tile(0).counts, "gotowe 1 · nieudane 0 · już 0 · przerwane 0");
}

// The screen's report line is kvxctl station's: the same fields with the
// same values, but for the time, the time taken and the port.
TEST_F(StationScreenTest, WritesTheReportLineKvxctlWrites) {
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  StationArguments arguments = On({Port()});
  arguments.report = dir.filePath("screen.jsonl");
  arguments.count = "1";
  arguments.expected_version = "0.12";
  for (sim::VirtualUnit* each : {&*unit, &*second}) {
    SetFaults(
        *each, [](sim::Faults& f) { f.version_after_update = 12; }, 11);
  }
  Start(arguments);
  ASSERT_TRUE(SpinUntil([&] { return screen->station().finished(); }, kPatienceMs));

  const QString kvxctl_report = dir.filePath("kvxctl.jsonl");
  const Ran ran = Kvxctl({"station", arguments.file, "--port", QString::fromStdString(second->port_path()), "--count",
                          "1", "--expect-version", "0.12", "--report", kvxctl_report});
  ASSERT_EQ(ran.exit_code, 0) << ran.err;

  const std::vector<QJsonObject> screen_lines = JsonLinesOf(arguments.report);
  const std::vector<QJsonObject> kvxctl_lines = JsonLinesOf(kvxctl_report);
  ASSERT_EQ(screen_lines.size(), 1u);
  ASSERT_EQ(kvxctl_lines.size(), 1u);
  EXPECT_EQ(WhatBecameOf(screen_lines[0]), WhatBecameOf(kvxctl_lines[0]))
      << QJsonDocument(screen_lines[0]).toJson().toStdString();
  EXPECT_EQ(screen_lines[0].value("result").toString(), "done");
  EXPECT_EQ(screen_lines[0].value("verified").toBool(), true);
}

// Closing the screen during an update asks first, as kvxctl's Ctrl+C
// does: cancelled, the update goes on; broken off, the unit gets its line
// as interrupted, and the screen closes.
TEST_F(StationScreenTest, ClosingDuringAnUpdateAsksAndRecordsTheUnitBrokenOff) {
  StationArguments arguments = On({Port()});
  arguments.file = File(256);
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);
  bool closed = false;
  QObject::connect(screen.get(), &StationScreen::Closed, [&closed] { closed = true; });
  ASSERT_TRUE(SpinUntilState(0, "aktualizacja"));

  desktop.choice = -1;
  EXPECT_FALSE(screen->close());
  ASSERT_EQ(desktop.events.size(), 1);
  EXPECT_TRUE(desktop.events[0].startsWith("choose: Trwają aktualizacje.")) << desktop.events[0].toStdString();
  EXPECT_EQ(Tile(0).state, "aktualizacja");

  desktop.choice = 1;
  screen->close();
  EXPECT_TRUE(closed);
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), "interrupted");
  EXPECT_EQ(lines[0].value("blocks").toInt(), 256);
  EXPECT_TRUE(screen->station().broken_off());
}

// Closing it once the updates running are over: the screen waits for them,
// tells that it stops, and closes when they are.
TEST_F(StationScreenTest, ClosingToStopAfterTheUpdatesWaitsForThem) {
  StationArguments arguments = On({Port()});
  arguments.file = File(64);
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);
  bool closed = false;
  QObject::connect(screen.get(), &StationScreen::Closed, [&closed] { closed = true; });
  ASSERT_TRUE(SpinUntilState(0, "aktualizacja"));

  desktop.choice = 0;
  EXPECT_FALSE(screen->close());
  EXPECT_EQ(Header("stationStateLabel"), "Zatrzymywanie po bieżących aktualizacjach…");
  ASSERT_TRUE(SpinUntil([&] { return closed; }, kPatienceMs));
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), "done");
}

// The start form, as the desktop's menu opens it: the machine's ports to
// tick and others to type; a value the station refuses is told over the
// form, which stays, and a good start opens the screen with those ports.
TEST_F(StationScreenTest, TheStartFormOpensTheScreenItWasFilledInFor) {
  FakePortList machine;
  machine.ports = std::vector<PortEntry>{{Port(), "virtual unit"}, {"/dev/ttyUSB7", "adapter"}};
  StationLauncher launcher(desktop, machine, QuickTimings());
  launcher.Launch(StationArguments{}, true);
  QWidget* form = ShownWindow("StationForm");
  ASSERT_NE(form, nullptr);
  auto* ports = form->findChild<QListWidget*>("portList");
  ASSERT_EQ(ports->count(), 2);
  ports->item(0)->setCheckState(Qt::Checked);
  form->findChild<QLineEdit*>("fileEdit")->setText(File());
  form->findChild<QLineEdit*>("versionEdit")->setText("12");
  form->findChild<QPushButton*>("startButton")->click();
  ASSERT_EQ(desktop.events.size(), 1);
  EXPECT_EQ(desktop.events[0], "error: --expect-version takes a version as 0.12, not '12'");
  EXPECT_EQ(launcher.screen(), nullptr);
  EXPECT_TRUE(form->isVisible());

  form->findChild<QLineEdit*>("versionEdit")->setText("0.12");
  form->findChild<QPushButton*>("startButton")->click();
  ASSERT_NE(launcher.screen(), nullptr);
  EXPECT_TRUE(launcher.screen()->isVisible());
  EXPECT_EQ(launcher.screen()->station().ports().size(), 1u);
  EXPECT_EQ(launcher.screen()->station().ports()[0]->port(), Port());
  QLabel* details = launcher.screen()->findChild<QLabel*>("fileDetailsLabel");
  EXPECT_TRUE(details->text().endsWith("oczekiwana wersja 0.12")) << details->text().toStdString();
  launcher.screen()->close();
}

}  // namespace
}  // namespace kvx
