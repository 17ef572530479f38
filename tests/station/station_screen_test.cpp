// The station screen against virtual units on pseudo-terminals, on small
// timings: each port's tile (its state, its colour, its counts), the
// header's totals, closing during an update, and the report's lines, the
// same as kvxctl station writes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <vector>

#include "app/language.h"
#include "app/qt_desktop.h"
#include "sim/device_model.h"
#include "sim/faults.h"
#include "station/production_station.h"
#include "station/station_language.h"
#include "stationscreen/port_tile.h"
#include "stationscreen/station_launcher.h"
#include "stationscreen/station_screen.h"
#include "stationscreen/station_start.h"
#include "tests/bootloader/firmware_maker.h"
#include "tests/cli/kvxctl_fixture.h"
#include "tests/cli/run_kvxctl.h"
#include "tests/support/fake_desktop.h"
#include "tests/support/fake_port_list.h"
#include "tests/support/played_causes.h"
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
  bool asked = false;  // PASS and FAIL are shown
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

  void Start(const StationArguments& arguments, const Timings& timings = QuickTimings()) {
    screen = std::make_unique<StationScreen>(StationFrom(arguments, timings), desktop);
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
                    tile->findChild<QProgressBar*>(QStringLiteral("progressBar"))->isVisible(),
                    Button(n, "passButton")->isVisible() && Button(n, "failButton")->isVisible()};
  }

  QPushButton* Button(size_t n, const char* name) const {
    return Tiles().at(n)->findChild<QPushButton*>(QLatin1String(name));
  }

  // The colour of a tile's edge, as drawn.
  QColor EdgeOf(size_t n) const {
    QFrame* tile = Tiles().at(n);
    return tile->grab().toImage().pixelColor(3, tile->height() / 2);
  }

  // The screen has the keyboard, as the operator's desktop gives it.
  void Press(Qt::Key key) {
    screen->activateWindow();
    ASSERT_TRUE(SpinUntil([&] { return screen->isActiveWindow(); }, kPatienceMs));
    QTest::keyClick(screen.get(), key);
  }

  // The station's texts, and the window's, in that language until the test
  // ends.
  void Speak(Language language) {
    for (auto& translator : translators_) translator.reset();
    translators_.clear();
    translators_.push_back(std::make_unique<QTranslator>());
    ASSERT_TRUE(InstallLanguage(*translators_.back(), language) || language == Language::kPolish);
    translators_.push_back(std::make_unique<QTranslator>());
    UseLanguage(language, *translators_.back());
  }

  QString Header(const char* name) const { return screen->findChild<QLabel*>(QLatin1String(name))->text(); }

  bool SpinUntilState(size_t n, const QString& state) {
    return SpinUntil([&] { return Tile(n).state == state; }, kPatienceMs);
  }

 private:
  std::vector<std::unique_ptr<QTranslator>> translators_;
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
// shown everything: PASS (Space or Enter anywhere on the screen, or its
// button) makes the unit good, FAIL (F, or its button) a failed one.
struct ConfirmCase {
  const char* name;
  std::optional<Qt::Key> key;  // none: the button is clicked
  bool pass;
  QString state;
  QColor color;
  QString result;
  QString check;
};

class StationConfirmTest : public StationScreenTest, public testing::WithParamInterface<ConfirmCase> {};

TEST_P(StationConfirmTest, TheOperatorsAnswerDecidesTheUnit) {
  const ConfirmCase& row = GetParam();
  unit->WithModel([](sim::DeviceModel& model) { model.state().inputs = 0x0181; });
  StationArguments arguments = On({Port()});
  arguments.check = true;
  arguments.expected_inputs = "0x0181";
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntilState(0, "Czy wszystko działało?")) << Tile(0).state.toStdString();
  EXPECT_EQ(unit->WithModel([](sim::DeviceModel& model) { return model.state().display; }), 0x0378)
      << "888 is on the display while the operator is asked";
  ASSERT_TRUE(Tile(0).asked);
  EXPECT_TRUE(JsonLinesOf(arguments.report).empty()) << "no line before the answer";
  if (row.key) {
    Press(*row.key);
  } else {
    QTest::mouseClick(Button(0, row.pass ? "passButton" : "failButton"), Qt::LeftButton);
  }

  ASSERT_TRUE(SpinUntilState(0, row.state)) << Tile(0).state.toStdString();
  EXPECT_EQ(Tile(0).color, row.color);
  EXPECT_FALSE(Tile(0).asked);
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), row.result);
  EXPECT_EQ(lines[0].value("check").toString(), row.check);
  EXPECT_EQ(lines[0].value("inputs").toString(), "0x0181");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StationConfirmTest,
    testing::Values(ConfirmCase{"space", Qt::Key_Space, true, "GOTOWE — odłącz", kDoneTileColor, "done", "passed"},
                    ConfirmCase{"enter", Qt::Key_Return, true, "GOTOWE — odłącz", kDoneTileColor, "done", "passed"},
                    ConfirmCase{"pass_button", std::nullopt, true, "GOTOWE — odłącz", kDoneTileColor, "done", "passed"},
                    ConfirmCase{"f", Qt::Key_F, false, "NIEUDANE — odłącz", kFailedTileColor, "failed", "failed"},
                    ConfirmCase{"fail_button", std::nullopt, false, "NIEUDANE — odłącz", kFailedTileColor, "failed",
                                "failed"}),
    [](const testing::TestParamInfo<ConfirmCase>& info) { return std::string(info.param.name); });

// Three units that end their check together are asked one at a time, the
// first to get there first: only its tile has the question, PASS and FAIL,
// a thick frame of its own colour and its port's name large; the others say
// they wait, and their place. Each key answers the unit asked, and each
// unit's line has its own answer.
TEST_F(StationScreenTest, UnitsWaitingForTheOperatorAreAskedOneAtATime) {
  std::optional<sim::VirtualUnit> second;
  std::optional<sim::VirtualUnit> third;
  if (!StartAnotherUnit(second) || !StartAnotherUnit(third)) GTEST_SKIP() << "no more pseudo-terminals";
  StationArguments arguments =
      On({Port(), QString::fromStdString(second->port_path()), QString::fromStdString(third->port_path())});
  arguments.check = true;
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntil(
      [&] {
        int waiting = 0;
        for (size_t n = 0; n < 3; ++n) waiting += Tile(n).state == "czeka na potwierdzenie" ? 1 : 0;
        return waiting == 2;
      },
      kPatienceMs));
  // The line, as the tiles tell it.
  std::vector<size_t> line(3);
  for (size_t n = 0; n < 3; ++n) {
    const TileView tile = Tile(n);
    if (tile.asked) {
      EXPECT_EQ(tile.state, "Czy wszystko działało?");
      line[0] = n;
    } else {
      EXPECT_EQ(tile.color, kPendingColor);
      ASSERT_TRUE(tile.detail == "2. w kolejce" || tile.detail == "3. w kolejce") << tile.detail.toStdString();
      line[tile.detail == "2. w kolejce" ? 1 : 2] = n;
    }
  }
  ASSERT_EQ(std::set<size_t>(line.begin(), line.end()).size(), 3u) << "one tile asks, two wait in turn";
  const auto name_size = [this](size_t n) {
    return Tiles().at(n)->findChild<QLabel*>(QStringLiteral("portLabel"))->font().pixelSize();
  };
  EXPECT_EQ(EdgeOf(line[0]), kAskedFrameColor);
  EXPECT_NE(EdgeOf(line[1]), kAskedFrameColor);
  EXPECT_GT(name_size(line[0]), name_size(line[1]));
  EXPECT_EQ(Button(line[0], "passButton")->text(), "✓ PASS\n(Spacja / Enter)");
  EXPECT_EQ(Button(line[0], "failButton")->text(), "✗ FAIL\n(F)");
  EXPECT_EQ(Button(line[0], "passButton")->focusPolicy(), Qt::NoFocus) << "no tile holds the keyboard";
  const auto face = [](QPushButton* button) { return button->grab().toImage().pixelColor(8, button->height() / 2); };
  EXPECT_GT(face(Button(line[0], "passButton")).green(), 2 * face(Button(line[0], "passButton")).red());
  EXPECT_GT(face(Button(line[0], "failButton")).red(), 2 * face(Button(line[0], "failButton")).green());
  EXPECT_TRUE(JsonLinesOf(arguments.report).empty());

  Press(Qt::Key_Space);
  ASSERT_TRUE(SpinUntilState(line[0], "GOTOWE — odłącz"));
  EXPECT_TRUE(Tile(line[1]).asked);
  EXPECT_EQ(EdgeOf(line[1]), kAskedFrameColor);
  EXPECT_EQ(Tile(line[2]).detail, "2. w kolejce");
  EXPECT_EQ(Tile(line[2]).state, "czeka na potwierdzenie");

  Press(Qt::Key_F);
  ASSERT_TRUE(SpinUntilState(line[1], "NIEUDANE — odłącz"));
  EXPECT_TRUE(Tile(line[2]).asked);

  Press(Qt::Key_Enter);
  ASSERT_TRUE(SpinUntilState(line[2], "GOTOWE — odłącz"));
  EXPECT_EQ(Tile(line[0]).state, "GOTOWE — odłącz") << "an answer reaches no other unit";
  EXPECT_EQ(Tile(line[1]).state, "NIEUDANE — odłącz");

  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 3u);
  const struct {
    const char* result;
    const char* check;
    const char* message;
  } answered[] = {{"done", "passed", ""},
                  {"failed", "failed", "the end-of-line check failed: the operator saw something not work"},
                  {"done", "passed", ""}};
  for (size_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lines[n].value("port").toString(), arguments.ports[static_cast<qsizetype>(line[n])]);
    EXPECT_EQ(lines[n].value("result").toString(), answered[n].result);
    EXPECT_EQ(lines[n].value("check").toString(), answered[n].check);
    EXPECT_EQ(lines[n].value("message").toString(), answered[n].message);
  }
}

// An adapter pulled out in the middle of an update: its unit failed, red
// with why in the station's language and the port's own words below, counted
// once, and so it stays while the port is tried again and opened afresh,
// until the next unit is taken there.
struct PulledCase {
  const char* name;
  Language language;
  QString failed;
  QString reason;
  QString counts;
  QString done;
};

class StationPulledAdapterTest : public StationScreenTest, public testing::WithParamInterface<PulledCase> {};

TEST_P(StationPulledAdapterTest, ItsUnitStaysFailedUntilTheNextIsTaken) {
  const PulledCase& row = GetParam();
  Speak(row.language);
  // The station's questions, the restart request, then blocks: the line
  // goes with the 3rd block.
  SetFaults(*unit, [](sim::Faults& f) { f.hang_up_at_frame = 7; });
  const QString link = dir.filePath("kvx-line");
  ASSERT_TRUE(QFile::link(Port(), link));
  StationArguments arguments = On({link});
  arguments.file = File(8);
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntilState(0, row.failed)) << Tile(0).state.toStdString();
  const TileView failed = Tile(0);
  EXPECT_EQ(failed.color, kFailedTileColor);
  const QStringList detail = failed.detail.split('\n');
  ASSERT_EQ(detail.size(), 2) << failed.detail.toStdString();
  EXPECT_TRUE(detail[0].startsWith(row.reason)) << detail[0].toStdString();
  EXPECT_EQ(detail[1], "Connection lost on com port " + link);
  EXPECT_EQ(failed.counts, row.counts);
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("error").toString(), "port_failed");
  EXPECT_EQ(lines[0].value("message").toString(), "Connection lost on com port " + link);

  // Another adapter, with nobody on it yet: the port opens afresh and asks.
  std::optional<sim::VirtualUnit> next;
  if (!StartAnotherUnit(next)) GTEST_SKIP() << "no second pseudo-terminal";
  SetFaults(*next, [](sim::Faults& f) { f.silent_from_frame = 1; });
  ASSERT_TRUE(QFile::remove(link));
  ASSERT_TRUE(QFile::link(QString::fromStdString(next->port_path()), link));
  ASSERT_TRUE(SpinUntil(
      [&] { return next->WithModel([](const sim::DeviceModel& model) { return model.frames_received() >= 3; }); },
      kPatienceMs));
  EXPECT_FALSE(screen->station().ports()[0]->closed());
  EXPECT_EQ(Tile(0).state, row.failed);
  EXPECT_EQ(Tile(0).detail, failed.detail);
  EXPECT_EQ(Tile(0).counts, row.counts);

  // The next unit is taken: the failure is over.
  SetFaults(*next, [](sim::Faults&) {});
  ASSERT_TRUE(SpinUntilState(0, row.done)) << Tile(0).state.toStdString();
  EXPECT_EQ(JsonLinesOf(arguments.report).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Languages, StationPulledAdapterTest,
                         testing::Values(PulledCase{"polish", Language::kPolish, "NIEUDANE — odłącz",
                                                    "utracono połączenie z portem w trakcie aktualizacji, po bloku ",
                                                    "gotowe 0 · nieudane 1 · już 0 · przerwane 0", "GOTOWE — odłącz"},
                                         PulledCase{"english", Language::kEnglish, "FAILED — unplug",
                                                    "the port was lost during the update, after block ",
                                                    "done 0 · failed 1 · already 0 · interrupted 0", "DONE — unplug"}),
                         [](const testing::TestParamInfo<PulledCase>& info) { return std::string(info.param.name); });

// A unit updated that then does not give its answer: its tile and its
// report line name why, against the virtual unit playing each cause once
// the update is complete, in the station's language.
class StationCauseTest : public StationScreenTest,
                         public testing::WithParamInterface<std::tuple<PlayedCause, Language>> {};

TEST_P(StationCauseTest, AFailedUnitsTileAndRecordNameTheCause) {
  const PlayedCause& played = std::get<0>(GetParam());
  const Language language = std::get<1>(GetParam());
  const bool english = language == Language::kEnglish;
  Speak(language);
  SetFaults(
      *unit, [&played](sim::Faults& f) { played.play(f, true); }, 11);
  StationArguments arguments = On({Port()});
  arguments.report = dir.filePath("line.jsonl");
  Start(arguments);

  ASSERT_TRUE(SpinUntilState(0, english ? "FAILED — unplug" : "NIEUDANE — odłącz")) << Tile(0).state.toStdString();
  const QString not_back = english ? "the unit did not come back after the update" : "KVX nie wrócił po aktualizacji";
  const QString cause = QString::fromUtf8(english ? played.english : played.polish);
  const TileView tile = Tile(0);
  EXPECT_TRUE(tile.detail.startsWith(not_back)) << tile.detail.toStdString();
  EXPECT_TRUE(tile.detail.contains(": " + cause)) << tile.detail.toStdString();
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("error").toString(), "not_back");
  EXPECT_EQ(lines[0].value("cause").toString(), played.code);
  EXPECT_TRUE(lines[0].value("message").toString().contains(": " + cause))
      << lines[0].value("message").toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Causes, StationCauseTest,
                         testing::Combine(testing::ValuesIn(PlayedCauses()),
                                          testing::Values(Language::kPolish, Language::kEnglish)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Language::kEnglish ? "_in_english" : "_in_polish");
                         });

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
// same values, but for the time, the time taken and the port; with the
// end-of-line check, the operator's PASS gives the line kvxctl's passed
// check gives.
class StationReportTest : public StationScreenTest, public testing::WithParamInterface<bool> {};

TEST_P(StationReportTest, WritesTheReportLineKvxctlWrites) {
  const bool check = GetParam();
  std::optional<sim::VirtualUnit> second;
  if (!StartAnotherUnit(second)) GTEST_SKIP() << "no second pseudo-terminal";
  StationArguments arguments = On({Port()});
  arguments.report = dir.filePath("screen.jsonl");
  arguments.count = "1";
  arguments.expected_version = "0.12";
  arguments.check = check;
  for (sim::VirtualUnit* each : {&*unit, &*second}) {
    SetFaults(
        *each, [](sim::Faults& f) { f.version_after_update = 12; }, 11);
  }
  Start(arguments);
  if (check) {
    ASSERT_TRUE(SpinUntilState(0, "Czy wszystko działało?")) << Tile(0).state.toStdString();
    Press(Qt::Key_Space);
  }
  ASSERT_TRUE(SpinUntil([&] { return screen->station().finished(); }, kPatienceMs));

  const QString kvxctl_report = dir.filePath("kvxctl.jsonl");
  QStringList options{"station",          arguments.file,
                      "--port",           QString::fromStdString(second->port_path()),
                      "--count",          "1",
                      "--expect-version", "0.12",
                      "--report",         kvxctl_report};
  if (check) options << "--check";
  const Ran ran = Kvxctl(options);
  ASSERT_EQ(ran.exit_code, 0) << ran.err;

  const std::vector<QJsonObject> screen_lines = JsonLinesOf(arguments.report);
  const std::vector<QJsonObject> kvxctl_lines = JsonLinesOf(kvxctl_report);
  ASSERT_EQ(screen_lines.size(), 1u);
  ASSERT_EQ(kvxctl_lines.size(), 1u);
  EXPECT_EQ(WhatBecameOf(screen_lines[0]), WhatBecameOf(kvxctl_lines[0]))
      << QJsonDocument(screen_lines[0]).toJson().toStdString();
  EXPECT_EQ(screen_lines[0].value("result").toString(), "done");
  EXPECT_EQ(screen_lines[0].value("verified").toBool(), true);
  EXPECT_EQ(screen_lines[0].value("check").toString(), check ? "passed" : "");
}

INSTANTIATE_TEST_SUITE_P(Check, StationReportTest, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
  return std::string(info.param ? "with_the_check" : "without_it");
});

// A unit broken off once its update is done is told by where it stood:
// asked to come back, in the end-of-line check, or waiting for the
// operator's answer. Its line is as before but for that reason.
struct BrokenOffCase {
  const char* name;
  bool comes_back;
  // Each step of the check, long enough for the screen to be closed in one
  // when the test does so.
  std::chrono::milliseconds check_step;
  QString state;  // of its tile when the screen is closed
  QString message;
};

class StationBrokenOffTest : public StationScreenTest, public testing::WithParamInterface<BrokenOffCase> {};

TEST_P(StationBrokenOffTest, TheLineNamesWhereTheUnitStood) {
  SetFaults(*unit, [](sim::Faults& f) { f.silent_after_update = !GetParam().comes_back; });
  StationArguments arguments = On({Port()});
  arguments.check = true;
  arguments.report = dir.filePath("line.jsonl");
  Timings timings = QuickTimings();
  timings.check_step = GetParam().check_step;
  timings.comeback_limit = std::chrono::seconds(60);
  Start(arguments, timings);
  ASSERT_TRUE(SpinUntilState(0, GetParam().state)) << Tile(0).state.toStdString();

  desktop.choice = 1;
  screen->close();
  const std::vector<QJsonObject> lines = JsonLinesOf(arguments.report);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].value("result").toString(), "interrupted");
  EXPECT_EQ(lines[0].value("update").toString(), "done");
  EXPECT_EQ(lines[0].value("exit_code").toInt(), 130);
  EXPECT_EQ(lines[0].value("message").toString(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StationBrokenOffTest,
    testing::Values(BrokenOffCase{"asked_to_come_back", false, QuickTimings().check_step, "sprawdzanie wersji",
                                  "broken off while the unit was asked to come back"},
                    BrokenOffCase{"in_the_check", true, std::chrono::seconds(60), "kontrola końcowa",
                                  "broken off during the end-of-line check"},
                    BrokenOffCase{"asking_the_operator", true, QuickTimings().check_step, "Czy wszystko działało?",
                                  "broken off while the operator was asked to confirm the end-of-line check"}),
    [](const testing::TestParamInfo<BrokenOffCase>& info) { return std::string(info.param.name); });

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
  form->findChild<QLineEdit*>("versionEdit")->setText("0.12");
  const QString report = dir.filePath("missing-folder/line.jsonl");
  form->findChild<QLineEdit*>("reportEdit")->setText(report);
  form->findChild<QPushButton*>("startButton")->click();
  ASSERT_EQ(desktop.events.size(), 1);
  EXPECT_TRUE(desktop.events[0].startsWith("error: the report " + report + " cannot be opened"))
      << desktop.events[0].toStdString();
  EXPECT_EQ(launcher.screen(), nullptr);
  EXPECT_TRUE(form->isVisible());

  form->findChild<QLineEdit*>("reportEdit")->clear();
  form->findChild<QPushButton*>("startButton")->click();
  ASSERT_NE(launcher.screen(), nullptr);
  EXPECT_TRUE(launcher.screen()->isVisible());
  EXPECT_EQ(launcher.screen()->station().ports().size(), 1u);
  EXPECT_EQ(launcher.screen()->station().ports()[0]->port(), Port());
  QLabel* details = launcher.screen()->findChild<QLabel*>("fileDetailsLabel");
  EXPECT_TRUE(details->text().endsWith("oczekiwana wersja 0.12")) << details->text().toStdString();
  launcher.screen()->close();
}

// What the form cannot start from is told in the form's own words, by the
// field it concerns, in the form's order (the file first), and the form
// stays.
struct FormCase {
  const char* name;
  QString said;
  Language language = Language::kPolish;
  bool file = true;
  std::vector<int> ticked = {0};  // of the machine's ports
  QString other_ports{};
  QString version{};
  bool force = false;
  QString count{};
};

class StationFormTest : public StationScreenTest, public testing::WithParamInterface<FormCase> {};

TEST_P(StationFormTest, TellsWhatIsMissingInItsOwnWords) {
  const FormCase& row = GetParam();
  Speak(row.language);
  FakePortList machine;
  machine.ports = std::vector<PortEntry>{{"/dev/ttyUSB6", "adapter"}, {"/dev/ttyUSB7", "adapter"}};
  StationLauncher launcher(desktop, machine, QuickTimings());
  launcher.Launch(StationArguments{}, true);
  QWidget* form = ShownWindow("StationForm");
  ASSERT_NE(form, nullptr);
  if (row.file) form->findChild<QLineEdit*>("fileEdit")->setText(File());
  for (const int port : row.ticked) form->findChild<QListWidget*>("portList")->item(port)->setCheckState(Qt::Checked);
  form->findChild<QLineEdit*>("otherPortsEdit")->setText(row.other_ports);
  form->findChild<QLineEdit*>("versionEdit")->setText(row.version);
  form->findChild<QCheckBox*>("forceBox")->setChecked(row.force);
  form->findChild<QLineEdit*>("countEdit")->setText(row.count);
  form->findChild<QPushButton*>("startButton")->click();
  EXPECT_EQ(desktop.events, QStringList{"error: " + row.said});
  EXPECT_EQ(launcher.screen(), nullptr);
  EXPECT_TRUE(form->isVisible());
  form->close();
}

INSTANTIATE_TEST_SUITE_P(
    Fields, StationFormTest,
    testing::Values(
        FormCase{.name = "nothing", .said = "Wybierz plik", .file = false, .ticked = {}},
        FormCase{.name = "a_port_without_a_file", .said = "Wybierz plik", .file = false},
        FormCase{.name = "a_file_without_a_port", .said = "Wybierz port", .ticked = {}},
        FormCase{.name = "a_mistyped_network_port",
                 .said = "tcp://10.0.0.5 nie jest portem sieciowym: wpisz tcp://HOST:PORT lub rfc2217://HOST:PORT",
                 .ticked = {},
                 .other_ports = "tcp://10.0.0.5"},
        FormCase{.name = "a_port_ticked_and_typed",
                 .said = "Port /dev/ttyUSB7 wybrano dwa razy",
                 .ticked = {1},
                 .other_ports = "/dev/ttyUSB7"},
        FormCase{.name = "no_version", .said = "Oczekiwana wersja to np. 0.12, nie „12”", .version = "12"},
        FormCase{.name = "forced_without_a_version",
                 .said = "Aby aktualizować także KVX z oczekiwaną wersją, podaj oczekiwaną wersję",
                 .force = true},
        FormCase{.name = "no_count", .said = "Liczba sztuk to liczba od 1, nie „0”", .count = "0"},
        FormCase{.name = "nothing_in_english",
                 .said = "Choose a file",
                 .language = Language::kEnglish,
                 .file = false,
                 .ticked = {}},
        FormCase{.name = "no_port_in_english", .said = "Choose a port", .language = Language::kEnglish, .ticked = {}}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// The title and the text of the message box that act brings up, once it is
// shown; the box is then cancelled.
struct ShownBox {
  QString title;
  QString text;
};
ShownBox BoxShownBy(const std::function<void()>& act) {
  ShownBox shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown = {box->windowTitle(), box->text()};
    box->reject();
  });
  act();
  return shown;
}

// The station's boxes are the station's, titled with its own name, not the
// service window's: the form's, and the question when the screen is closed
// during an update.
TEST_F(StationScreenTest, ItsBoxesAreTitledWithTheStationsName) {
  QtDesktop station_desktop(StationName());
  FakePortList machine;
  StationLauncher launcher(station_desktop, machine, QuickTimings());
  launcher.Launch(StationArguments{}, true);
  QWidget* form = ShownWindow("StationForm");
  ASSERT_NE(form, nullptr);
  const ShownBox refused = BoxShownBy([form] { form->findChild<QPushButton*>("startButton")->click(); });
  EXPECT_EQ(refused.title, "Stacja KVX");
  EXPECT_EQ(refused.text, "Wybierz plik");

  form->findChild<QLineEdit*>("fileEdit")->setText(File(256));
  form->findChild<QLineEdit*>("otherPortsEdit")->setText(Port());
  form->findChild<QPushButton*>("startButton")->click();
  ASSERT_NE(launcher.screen(), nullptr);
  ASSERT_TRUE(SpinUntil([&] { return launcher.screen()->station().ports()[0]->state() == StationState::kUpdating; },
                        kPatienceMs));
  const ShownBox asked = BoxShownBy([&] { EXPECT_FALSE(launcher.screen()->close()); });
  EXPECT_EQ(asked.title, "Stacja KVX");
  EXPECT_TRUE(asked.text.startsWith("Trwają aktualizacje.")) << asked.text.toStdString();
  launcher.screen()->station().BreakOff();
  ASSERT_TRUE(SpinUntil([&] { return launcher.screen()->station().finished(); }, kPatienceMs));
  launcher.screen()->close();
}

}  // namespace
}  // namespace kvx
