// The port combo box, "COM?" with its "Porty COM" list, and port switches.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <utility>
#include <vector>

#include "connection/port_list_dialog.h"
#include "tests/window/window_fixture.h"

namespace kvx {
namespace {

// Entries in display order, so that comparing against a list checks order and count together. An
// empty combo gives an empty list.
QStringList Items(const QComboBox* combo) {
  QStringList items;
  for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
  return items;
}

class PortListTest : public WindowTest {
 protected:
  // Looks the dialog up among the main window's children and dereferences the result unchecked, so
  // call it only when the dialog exists.
  PortListDialog& list() { return *main->findChild<PortListDialog*>(); }

  // Stands in for a user's choice. QComboBox emits activated only on user interaction, so
  // setCurrentIndex alone would not trigger it. The index is set first so that a handler reading
  // the combo already sees the new entry.
  void ChoosePort(int index) {
    portBox->setCurrentIndex(index);
    emit portBox->activated(index);
  }
};

TEST_F(PortListTest, TwoPortsAreListedInOrderAndTheFirstIsChosen) {
  Start();
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3"}));
  EXPECT_EQ(portBox->currentText(), "COM1");
  EXPECT_EQ(port.PortName(), "COM1");

  Click(portListButton);
  EXPECT_TRUE(list().isVisible());
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "portNamesView")->toPlainText(), "COM1\nCOM3");
  // Both views list the ports in the same order, so line n of one belongs to line n of the other:
  // COM1 to Serial0, COM3 to Serial1.
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "deviceNamesView")->toPlainText(), "\\Device\\Serial0\n\\Device\\Serial1");
}

// Where each line of the view is drawn: the top of its first row, and how
// many rows it takes (more than one where it wraps).
std::vector<std::pair<int, int>> Rows(const QPlainTextEdit& view) {
  std::vector<std::pair<int, int>> rows;
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    // lineCount() counts the rows a block takes after layout, so an unwrapped line gives 1 however
    // long its text is.
    rows.emplace_back(view.cursorRect(QTextCursor(block)).top(), block.layout()->lineCount());
  }
  return rows;
}

// A port name longer than its column stays on its line, cut at the column's
// edge, so that each device name stays beside its port; the whole names are
// the column's tooltip.
TEST_F(PortListTest, ALongPortNameKeepsItsDeviceBesideIt) {
  ports.ports =
      std::vector<PortEntry>{{"tcp://192.168.100.200:4001", "tcp://192.168.100.200:4001"},
                             {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "/dev/ttyUSB0"},
                             {"COM3", "\\Device\\Serial1"}};
  Start();
  Click(portListButton);
  const auto* names = Find<QPlainTextEdit>(list(), "portNamesView");
  const auto* devices = Find<QPlainTextEdit>(list(), "deviceNamesView");
  EXPECT_EQ(names->toPlainText(),
            "tcp://192.168.100.200:4001\n/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\nCOM3");
  const std::vector<std::pair<int, int>> rows = Rows(*names);
  ASSERT_EQ(rows.size(), 3U);
  for (const auto& [top, count] : rows) EXPECT_EQ(count, 1) << "a line at " << top << " wraps";
  // Compares the drawn positions as well as the row counts. If the second name wrapped onto two
  // rows, COM3 would be drawn one row below its device.
  EXPECT_EQ(rows, Rows(*devices));
  EXPECT_EQ(names->toolTip(), names->toPlainText());

  // Short names fit: no tooltip.
  ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}};
  // Refreshing with a short name has to clear the tooltip too, or it would go on showing names
  // that are no longer listed.
  Click(Find<QPushButton>(list(), "refreshButton"));
  EXPECT_EQ(names->toPlainText(), "COM1");
  EXPECT_TRUE(names->toolTip().isEmpty());
}

TEST_F(PortListTest, NoPortsGiveEmptyListsAndStartDisabledByTheRefresh) {
  // An empty vector means the query worked and found no ports, so the lists are emptied. An
  // unavailable list is std::nullopt, which is handled differently.
  ports.ports = std::vector<PortEntry>{};
  Start();
  Click(portListButton);
  EXPECT_EQ(portBox->count(), 0);
  EXPECT_EQ(portBox->currentIndex(), -1);
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_TRUE(list().isVisible());
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "portNamesView")->toPlainText(), "");
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "deviceNamesView")->toPlainText(), "");
  EXPECT_TRUE(Boxes().isEmpty());
}

TEST_F(PortListTest, UnavailableListKeepsTheEarlierEntriesAndChoosesTheFirstAgain) {
  Start();
  // Moves off the first entry beforehand; otherwise the return to COM1 after the failed refresh
  // could not be seen.
  ChoosePort(1);
  ASSERT_EQ(port.PortName(), "COM3");
  ports.ports = std::nullopt;

  Click(portListButton);
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM3"}));
  EXPECT_EQ(portBox->currentText(), "COM1");
  EXPECT_EQ(port.PortName(), "COM1");
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "portNamesView")->toPlainText(), "COM1\nCOM3");
}

// Only the first entry is considered for the automatic choice. COM3 is listed second and has a
// name, yet it is not chosen in place of the empty one.
TEST_F(PortListTest, EmptyFirstPortNameChoosesNothing) {
  ports.ports = std::vector<PortEntry>{{"", "\\Device\\Serial0"}, {"COM3", "\\Device\\Serial1"}};
  Start();
  Click(portListButton);
  EXPECT_EQ(portBox->currentIndex(), -1);
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_EQ(port.PortName(), "");  // no port chosen, none made
}

// Begins with START withheld by an empty first name, so that enabling it can only come from the
// choice of COM3.
TEST_F(PortListTest, ChoosingAPortEnablesStartAndNamesThePort) {
  ports.ports = std::vector<PortEntry>{{"", "\\Device\\Serial0"}, {"COM3", "\\Device\\Serial1"}};
  Start();
  Click(portListButton);
  ASSERT_FALSE(startButton->isEnabled());
  ChoosePort(1);
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_EQ(port.PortName(), "COM3");
}

TEST_F(PortListTest, ChoosingAnotherPortWhileConnectedSwitchesTheConnection) {
  Start();
  Connect();
  ChoosePort(1);
  EXPECT_EQ(port.PortName(), "COM3");
  EXPECT_TRUE(port.Connected());
  // One open for the first connection and one for the switch to COM3, so the switch reconnects by
  // itself and opens the new port just once.
  EXPECT_EQ(port.open_calls, 2);
  EXPECT_TRUE(startButton->isEnabled());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

// A refresh chooses the first port again. While connected, that choice carries the connection
// along, so here it leaves COM3 and ends up open on COM1.
TEST_F(PortListTest, RefreshWhileConnectedToAnotherPortMovesToTheFirst) {
  Start();
  ChoosePort(1);
  Connect();
  ASSERT_EQ(port.PortName(), "COM3");

  Click(portListButton);
  EXPECT_EQ(port.PortName(), "COM1");
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
  // START reads the unit on the new port.
  EXPECT_TRUE(startButton->isEnabled());
}

// A list without a port withholds START, also while connected, until the
// line is shown again.
TEST_F(PortListTest, RefreshWithoutAPortWhileConnectedWithholdsStartUntilStop) {
  Start();
  Connect();
  ports.ports = std::vector<PortEntry>{};
  Click(portListButton);
  EXPECT_FALSE(startButton->isEnabled());
  EXPECT_TRUE(port.Connected());

  // Stopping brings START back although the port list is still empty.
  Click(stopButton);
  EXPECT_TRUE(startButton->isEnabled());
}

TEST_F(PortListTest, PortSwitchThatFailsWhileConnectedEndsDisconnected) {
  // Only COM3 is made to fail, so the connection to COM1 succeeds and it is the switch that
  // breaks. The 2 is the error number that appears in the message.
  port.MarkFailing("COM3", 2);
  Start();
  Connect();
  ChoosePort(1);
  EXPECT_EQ(Boxes(), QStringList{"error: Unable to open com port (Error: 2)\n"
                                 "Portu COM3 nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę portów."});
  // There is no fallback to the port that was open before: the window must end up disconnected,
  // not back on COM1.
  EXPECT_FALSE(port.Connected());
  ExpectDisconnected();
}

struct RefreshCase {
  const char* name;
  bool in_the_list;  // "Odświerz" in "Porty COM", else "COM?"
};

class FailingRefreshTest : public PortListTest, public testing::WithParamInterface<RefreshCase> {};

// A refresh while connected to another port moves to the first port listed,
// which will not open.
TEST_P(FailingRefreshTest, AFailedSwitchToTheFirstPortEndsDisconnected) {
  Start();
  // Opened before COM3 is chosen, because this click refreshes the list and would move the choice
  // back to COM1. It also makes the list's own refresh button reachable for the second case.
  Click(portListButton);  // "Porty COM" open
  ChoosePort(1);
  Connect();
  ASSERT_EQ(port.PortName(), "COM3");
  // Set only after the connection to COM3 stands, so that the refresh below is the first attempt
  // to open COM1 that fails.
  port.MarkFailing("COM1", 2);

  Click(GetParam().in_the_list ? Find<QPushButton>(list(), "refreshButton") : portListButton);
  EXPECT_EQ(Boxes(), QStringList{"error: Unable to open com port (Error: 2)\n"
                                 "Portu COM1 nie ma w systemie. Naciśnij \"COM?\", aby odświeżyć listę portów."});
  EXPECT_FALSE(port.Connected());
  ExpectDisconnected();
}

INSTANTIATE_TEST_SUITE_P(Buttons, FailingRefreshTest,
                         testing::Values(RefreshCase{"com_button", false}, RefreshCase{"refresh_in_the_list", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// "COM?" again while "Porty COM" is open: the same one window, its lists
// filled afresh.
TEST_F(PortListTest, ComWhileTheListIsOpenRefillsTheSameWindow) {
  Start();
  Connect();
  Click(portListButton);
  ASSERT_TRUE(list().isVisible());
  // COM1 stays first in the new list, so the refresh chooses the port already in use and the
  // connection must survive it.
  ports.ports = std::vector<PortEntry>{{"COM1", "\\Device\\Serial0"}, {"COM7", "\\Device\\VCP0"}};

  Click(portListButton);
  // Collects every visible port list among the top-level windows. Comparing the result with the
  // address of list() rules out both a second window and a replaced one.
  QList<PortListDialog*> shown;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<PortListDialog*>(window); dialog && dialog->isVisible()) shown << dialog;
  }
  EXPECT_EQ(shown, QList<PortListDialog*>{&list()});
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "portNamesView")->toPlainText(), "COM1\nCOM7");
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "deviceNamesView")->toPlainText(), "\\Device\\Serial0\n\\Device\\VCP0");
  EXPECT_EQ(Items(portBox), (QStringList{"COM1", "COM7"}));
  EXPECT_TRUE(Boxes().isEmpty()) << Boxes().join(" | ").toStdString();
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(statusBox->text(), QStringLiteral("POŁĄCZONY"));
}

// The button inside the list must update the main window's combo box as well as the two views, so
// that all three agree on COM7.
TEST_F(PortListTest, RefreshButtonOfTheListRefreshesItsMemosInPlace) {
  Start();
  Click(portListButton);
  ports.ports = std::vector<PortEntry>{{"COM7", "\\Device\\VCP0"}};
  Click(Find<QPushButton>(list(), "refreshButton"));
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "portNamesView")->toPlainText(), "COM7");
  EXPECT_EQ(Find<QPlainTextEdit>(list(), "deviceNamesView")->toPlainText(), "\\Device\\VCP0");
  EXPECT_EQ(Items(portBox), QStringList{"COM7"});
}

TEST_F(PortListTest, LostLineIsReportedOnceAndDisconnects) {
  Start();
  Connect();
  port.LoseLine("Input/output error");
  // Comparing the whole list checks that there is exactly one box. Its text is the port's own
  // message with a full stop added.
  EXPECT_EQ(Boxes(), QStringList{"error: Input/output error."});
  ExpectDisconnected();
}

}  // namespace
}  // namespace kvx
