/*
 * Builds the generated forms on bare widgets, without the program's own window classes, and checks
 * captions, geometry, Tab order and first focus. Build makes a fresh form for each check, and the
 * tests then reach its widgets by object name, so renaming one in a form breaks them here. The
 * caption test runs once per FormCase, first on the texts the form starts with and then on those
 * written later. All of it needs the QApplication that the environment registered in main creates
 * before the first test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/caption_fit.h"
#include "ui_address_dialog.h"
#include "ui_firmware_dialog.h"
#include "ui_main_window.h"
#include "ui_port_list_dialog.h"

namespace kvx {
namespace {

// The application is made in SetUp, not in main, so that listing the tests
// needs no display.
class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // QApplication keeps referring to argc and argv for as long as it lives, so they are static
    // and outlast this call.
    static int argc = 1;
    static char name[] = "ui_form_tests";
    static char* argv[] = {name, nullptr};
    app_ = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<QApplication> app_;
};

template <typename Ui, typename Form>
std::unique_ptr<QWidget> Build() {
  auto form = std::make_unique<Form>();
  // Ui only holds pointers; setupUi makes the widgets children of the form, so they outlive this
  // local and go when the form is deleted.
  Ui ui;
  ui.setupUi(form.get());
  return form;
}

std::string Name(const QWidget* widget) { return widget->objectName().toStdString(); }

// A text that the tool writes into a control after start-up.
struct LaterText {
  const char* widget;
  const char* text;
};

struct FormCase {
  const char* name;
  // A function rather than a finished widget, because the parameters are made before the
  // QApplication exists.
  std::function<std::unique_ptr<QWidget>()> build;
  std::vector<LaterText> later_texts;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the struct's
// bytes.
void PrintTo(const FormCase& form, std::ostream* out) { *out << form.name; }

class FormCaptions : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormCaptions, NoCaptionIsCutOff) {
  const std::unique_ptr<QWidget> form = GetParam().build();
  form->show();  // polishes the fonts and lays out the combo boxes' edit fields

  // Widths measured in a substitute font would say nothing about the intended one, so the font is
  // checked first.
  EXPECT_EQ(form->font().family().toStdString(), "Liberation Sans");
  EXPECT_EQ(form->font().pixelSize(), 11);

  for (const QWidget* widget : form->findChildren<QWidget*>()) {
    // Direct children of a combo box are its inner parts; the edit field is tried below with each
    // item in turn.
    if (widget->parentWidget()->inherits("QComboBox")) continue;
    EXPECT_EQ(widget->font().family().toStdString(), "Liberation Sans") << Name(widget);
    ExpectCaptionFits(widget);
  }
  for (QComboBox* combo : form->findChildren<QComboBox*>()) {
    // Only an editable combo box has an edit field.
    if (!combo->lineEdit()) continue;
    for (int item = 0; item < combo->count(); ++item) {
      combo->setCurrentIndex(item);
      ExpectCaptionFits(combo->lineEdit());
    }
  }
  for (const LaterText& later : GetParam().later_texts) {
    auto* widget = form->findChild<QWidget*>(later.widget);
    ASSERT_NE(widget, nullptr) << later.widget;
    // Setting the property by name serves labels and edit fields alike, with no cast to either.
    widget->setProperty("text", QString::fromUtf8(later.text));
    ExpectCaptionFits(widget);
  }
}

// The last argument names each test after its case, so the names must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Forms, FormCaptions,
    ::testing::Values(FormCase{"Main",
                               Build<Ui::MainWindow, QWidget>,
                               {{"statusBox", "ROZŁĄCZONY"},
                                {"statusBox", "POŁĄCZONY"},
                                {"displayNumberBox", "888"},
                                {"firmwareVersionLabel", "8.88"}}},
                      FormCase{"PortList", Build<Ui::PortListDialog, QDialog>, {}},
                      // The longest lines of a transfer: all 512 blocks of the largest file,
                      // at the line's full speed or at a crawl, with many resends.
                      FormCase{"Firmware",
                               Build<Ui::FirmwareDialog, QDialog>,
                               {{"progressLabel", "Blok 512/512 · 11520 B/s · 0:00 · powt. 99"},
                                {"progressLabel", "Blok 0/512 · — B/s · — · powt. 99"},
                                {"progressLabel", "Blok 1/512 · 25 B/s · 43:40 · powt. 99"}}},
                      FormCase{"Address", Build<Ui::AddressDialog, QDialog>, {{"currentAddressBox", "255"}}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(MainWindowForm, ShowsTheGroupsAndSizesItselfToTheVisibleOnes) {
  struct GroupCase {
    const char* name;
    const char* title;
    QRect geometry;
  };
  const std::vector<GroupCase> groups = {
      {"connectionGroup", "", {0, 0, 353, 49}},
      {"optionsGroup", "Opcje", {0, 48, 353, 185}},
      {"vacuumGroup", "Odkurzacz", {0, 232, 353, 65}},
      {"dispenserGroup", "Dozownik", {0, 296, 353, 65}},
      {"displayGroup", "Wyswietlacz", {360, 0, 353, 161}},
      {"inputsGroup", "Wejścia", {360, 160, 353, 73}},
      {"ledsGroup", "LEDy Przyciskow", {360, 232, 353, 65}},
      {"outputsGroup", "Wyjscia", {360, 296, 353, 65}},
      {"trafficGroup", "Serwis", {720, 0, 361, 361}},
  };
  const std::unique_ptr<QWidget> window = Build<Ui::MainWindow, QWidget>();
  EXPECT_EQ(window->windowTitle(), "Quorvi Wyswietlacz v 0.4beta");
  EXPECT_EQ(window->layout(), nullptr);
  // The default maximum, meaning no limit: the window must be able to grow when the traffic group
  // is shown.
  EXPECT_EQ(window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

  const QList<QGroupBox*> children = window->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
  // The count catches an extra group, which the lookups by name below would miss.
  EXPECT_EQ(children.size(), static_cast<qsizetype>(groups.size()));
  for (const GroupCase& expected : groups) {
    auto* group = window->findChild<QGroupBox*>(expected.name, Qt::FindDirectChildrenOnly);
    ASSERT_NE(group, nullptr) << expected.name;
    EXPECT_EQ(group->title(), QString::fromUtf8(expected.title)) << expected.name;
    EXPECT_EQ(group->geometry(), expected.geometry) << expected.name;
    EXPECT_EQ(group->layout(), nullptr) << expected.name;
  }

  auto* log_group = window->findChild<QGroupBox*>("trafficGroup");
  window->show();
  // A child hidden explicitly stays hidden when its parent is shown.
  EXPECT_TRUE(log_group->isHidden());
  window->adjustSize();
  // With no layout, adjustSize takes the rectangle around the children that are not hidden: 360 +
  // 353 = 713 wide and 296 + 65 = 361 high. The traffic group moves the right edge to 720 + 361 =
  // 1081.
  EXPECT_EQ(window->size(), QSize(713, 361));
  log_group->show();
  window->adjustSize();
  EXPECT_EQ(window->size(), QSize(1081, 361));
  log_group->hide();
  window->adjustSize();
  EXPECT_EQ(window->size(), QSize(713, 361));
}

TEST(FirmwareDialogForm, TheTransferLineSitsUnderTheGaugeAndNothingElseMoved) {
  const std::unique_ptr<QWidget> dialog = Build<Ui::FirmwareDialog, QDialog>();
  // Equal minimum and maximum sizes keep the user from resizing the dialog.
  EXPECT_EQ(dialog->minimumSize(), QSize(223, 186));
  EXPECT_EQ(dialog->maximumSize(), QSize(223, 186));
  const std::vector<std::pair<const char*, QRect>> controls = {
      {"titleLabel", {64, 8, 105, 13}},     {"fileButton", {16, 48, 75, 25}},    {"startButton", {128, 48, 75, 25}},
      {"fileNameLabel", {16, 88, 191, 13}}, {"progressBar", {16, 112, 185, 17}}, {"progressLabel", {8, 136, 207, 13}},
  };
  // Together with the lookups below, this proves that the dialog has no other direct child
  // widgets.
  EXPECT_EQ(dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), static_cast<qsizetype>(controls.size()));
  for (const auto& [name, geometry] : controls) {
    auto* control = dialog->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
    ASSERT_NE(control, nullptr) << name;
    EXPECT_EQ(control->geometry(), geometry) << name;
  }
  EXPECT_TRUE(dialog->findChild<QLabel*>("progressLabel")->text().isEmpty());
}

// The widgets that Tab visits, in order, from the form itself.
std::vector<QWidget*> TabChain(QWidget* form) {
  std::vector<QWidget*> chain;
  // The focus chain is a ring, so the walk ends when it comes back to the form.
  for (QWidget* widget = form->nextInFocusChain(); widget != form; widget = widget->nextInFocusChain()) {
    // A widget with a focus proxy, such as a combo box's edit field, passes its focus on and is no
    // stop of its own. Hidden widgets are kept, which is why trafficGroup appears in the order
    // expected below.
    if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) chain.push_back(widget);
  }
  return chain;
}

TEST(TabOrder, MainWindowVisitsTheGroupsInTheirOrder) {
  const std::unique_ptr<QWidget> window = Build<Ui::MainWindow, QWidget>();
  std::vector<std::string> groups;
  for (const QWidget* widget : TabChain(window.get())) {
    const QWidget* group = widget;
    while (group->parentWidget() != window.get()) group = group->parentWidget();
    // Only neighbouring repeats are merged, so a group that Tab leaves and enters again would be
    // listed twice and fail the test.
    if (groups.empty() || groups.back() != Name(group)) groups.push_back(Name(group));
  }
  EXPECT_EQ(groups,
            (std::vector<std::string>{"displayGroup", "optionsGroup", "trafficGroup", "inputsGroup", "ledsGroup",
                                      "connectionGroup", "outputsGroup", "vacuumGroup", "dispenserGroup"}));
}

TEST(TabOrder, DialogsOpenWithTheFocusOnTheirFirstButton) {
  struct DialogCase {
    std::function<std::unique_ptr<QWidget>()> build;
    const char* first;
  };
  for (const DialogCase& dialog : {DialogCase{Build<Ui::AddressDialog, QDialog>, "changeButton"},
                                   DialogCase{Build<Ui::FirmwareDialog, QDialog>, "fileButton"}}) {
    const std::unique_ptr<QWidget> form = dialog.build();
    form->show();
    form->activateWindow();
    // focusWidget() stays null until the window is active, and the activation arrives as an event.
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr) << dialog.first;
    EXPECT_EQ(Name(QApplication::focusWidget()), dialog.first);
  }
}

}  // namespace
}  // namespace kvx

// GoogleTest takes ownership of the environment, which must be registered before RUN_ALL_TESTS for
// its SetUp to run.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kvx::QtApplication);
  return RUN_ALL_TESTS();
}
